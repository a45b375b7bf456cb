#pragma once
// ITypeLib and ITypeInfo over the tables the interface generator writes.
// One library object exists per table for the life of the process; its
// reference counts are kept only for the caller's bookkeeping.
#include "platform/com/DispatchTable.h"

namespace kv {

ITypeLib* TypeLibFor(const TTypeLibInfo& info);

} // namespace kv
