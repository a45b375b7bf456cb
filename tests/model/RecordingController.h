#pragma once
// A controller whose every slot writes a line into a log, so a test can state
// the exact order of notifications. Entities and lists show by the names the
// test gives them, unnamed entities by their index at the time ("@7").
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/TkvDataEntity.h"
#include "model/TkvDataList.h"
#include "model/TkvListController.h"

namespace kv::test {

class RecordingController {
public:
    RecordingController() {
        auto entity = [this](const char* slot) {
            return [this, slot](TkvDataEntity* e) { Add(slot, e, nullptr); };
        };
        auto list = [this](const char* slot) {
            return [this, slot](TkvDataList* l) { Add(slot, nullptr, l); };
        };
        Controller.DeleteItem = entity("DeleteItem");
        Controller.InsertItem = entity("InsertItem");
        Controller.ItemArrived = entity("ItemArrived");
        Controller.ItemLeaving = entity("ItemLeaving");
        Controller.ItemMoved = [this](TkvDataEntity* e, int oldIndex, int newIndex) {
            std::string extra = ",";
            extra += std::to_string(oldIndex);
            extra += ",";
            extra += std::to_string(newIndex);
            Add("ItemMoved", e, nullptr, extra);
        };
        Controller.SelectionChanged = [this](TkvDataList* l, TkvDataEntity* e) {
            Add("SelectionChanged", e, l);
        };
        Controller.ContentChanged = list("ContentChanged");
        Controller.VisibleChanged = entity("VisibleChanged");
        Controller.BeforeCanEditItem = [this](TkvDataEntity* e) {
            Add("BeforeCanEditItem", e, nullptr);
            if (GrantEdit) e->SetCanEdit(true);
        };
        Controller.InfoPush = entity("InfoPush");
        Controller.VirtualLoad = [this](TkvDataEntity* e) {
            Add("VirtualLoad", e, nullptr);
            if (OnVirtualLoad) OnVirtualLoad(e);
        };
        Controller.VirtualUnLoad = [this](TkvDataEntity* e, bool& canUnload) {
            Add("VirtualUnLoad", e, nullptr);
            canUnload = AllowUnload;
        };
        Controller.CountChanged = list("CountChanged");
    }

    void Name(const void* object, std::string name) { m_names[object] = std::move(name); }
    void Reset() { m_records.clear(); }
    // Rendered on demand, so that names given after the fact apply.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (const Record& r : m_records) {
            std::string args;
            if (r.List) args += NameOf(r.List, "list");
            if (r.Entity) {
                std::string fallback = "@";
                fallback += std::to_string(r.Index);
                if (!args.empty()) args += ",";
                args += NameOf(r.Entity, fallback);
            }
            lines.push_back(r.Slot + "(" + args + r.Extra + ")");
        }
        return lines;
    }
    // The log lines of one slot only.
    std::vector<std::string> Only(const std::string& slot) const {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            if (line.rfind(slot + "(", 0) == 0) lines.push_back(line);
        return lines;
    }

    TkvListController Controller;
    bool AllowUnload{false};
    bool GrantEdit{false};
    std::function<void(TkvDataEntity*)> OnVirtualLoad;

private:
    struct Record {
        std::string Slot;
        const void* Entity;
        const void* List;
        int Index;
        std::string Extra;
    };
    void Add(const char* slot, TkvDataEntity* e, TkvDataList* l, const std::string& extra = "") {
        m_records.push_back({slot, e, l, e ? e->Index() : 0, extra});
    }
    std::string NameOf(const void* object, const std::string& fallback) const {
        auto it = m_names.find(object);
        return it == m_names.end() ? fallback : it->second;
    }

    std::vector<Record> m_records;
    std::map<const void*, std::string> m_names;
};

// A list that is let go the way its owner lets it go, at the end of a test.
class ListHolder {
public:
    explicit ListHolder(TkvListController* controller,
                        const TkvEntityClass* entityClass = EntityClassOf<TkvDataEntity>())
        : m_list(new TkvDataList()) {
        m_list->Init(controller, entityClass);
    }
    ~ListHolder() { m_list->DetachAndFree(); }
    ListHolder(const ListHolder&) = delete;
    ListHolder& operator=(const ListHolder&) = delete;
    TkvDataList* operator->() const { return m_list; }
    TkvDataList* Get() const { return m_list; }

private:
    TkvDataList* m_list;
};

// An automation object such as a host attaches to an entity: here an entity
// of a list of its own, whose count shows who holds references to it.
class HostObject {
public:
    HostObject() : m_entity(m_list->Add()) {}
    IDispatch* Dispatch() const { return m_entity->Interface(); }
    int References() const { return m_entity->ExternalRefCount(); }

private:
    ListHolder m_list{nullptr};
    TkvDataEntity* m_entity;
};

} // namespace kv::test
