#pragma once
// The controller of every list of one tree control.
#include "model/TkvListController.h"

namespace kv {

class TkvTree_ComBasic;

class TkvListController_Tree : public TkvListController {
public:
    explicit TkvListController_Tree(TkvTree_ComBasic* Tree) : Tree(Tree) {}
    // Not owned: the tree owns its controller.
    TkvTree_ComBasic* Tree;
};

} // namespace kv
