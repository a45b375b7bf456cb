#pragma once
// The data of a cell. The view supplies the concrete classes; a grid cell
// makes one for each cell through the class references of the root.
#include <memory>

namespace kv {

class TBabCell;

class TBabCellData {
public:
    virtual ~TBabCellData() = default;
    // Runs once the data is attached to its cell and the cell to its items.
    virtual void Init() {}

    TBabCell* Cell = nullptr; // the cell the data belongs to
};

class TBabSimpleCellData : public TBabCellData {};
class TBabGridCellData : public TBabCellData {};

// A class reference: makes an instance of a data class.
using TBabCellDataClass = std::unique_ptr<TBabCellData> (*)();

template <class T> std::unique_ptr<TBabCellData> MakeCellData() {
    return std::make_unique<T>();
}

} // namespace kv
