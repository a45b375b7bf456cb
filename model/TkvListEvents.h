#pragma once
// The events a control publishes for each kind of list it owns. Caller is the
// control.
#include "platform/ui/Method.h"

namespace kv {

class TkvDataEntity;
class TkvDataList;

using TOnContentChanged = TMethod<void(TObject* Caller, TkvDataList* thekvDataList)>;
using TOnSelectionChanged =
    TMethod<void(TObject* Caller, TkvDataList* thekvDataList, TkvDataEntity* theDataEntity)>;
using TOnDeleteItem = TMethod<void(TObject* Caller, TkvDataEntity* theDataEntity)>;
using TOnInsertItem = TMethod<void(TObject* Caller, TkvDataEntity* theDataEntity)>;
using TOnInfoPush = TMethod<void(TObject* Caller, TkvDataEntity* theDataEntity)>;
using TOnBeforeCanEditItem = TMethod<void(TObject* Caller, TkvDataEntity* theDataEntity)>;
using TOnEntityCompare = TMethod<int(TkvDataEntity* the1, TkvDataEntity* the2)>;

} // namespace kv
