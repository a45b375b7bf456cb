#pragma once
// The window system in one include: windows, messages, timers, input and painting.
#include "platform/win/Cursors.h"
#include "platform/win/InputApi.h"
#include "platform/win/MessageApi.h"
#include "platform/win/Messages.h"
#include "platform/win/PaintApi.h"
#include "platform/win/Synchronize.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowApi.h"
