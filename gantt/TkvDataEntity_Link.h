#pragma once
// A dependency link from one time item to another.
#include <cstdint>

#include "gantt/LinkAutomation.h"
#include "model/TkvDataEntity.h"
#include "platform/gdi/Colors.h"

namespace kv {

class TkvDataEntity_GantTime;
class TkvGant_ComBasic;

enum TLinkStyle : uint8_t { tlsDefault, tlsMSProject, tlsUserDraw };
enum TLinkStartFinishOption : uint8_t { tlsfNormal, tlsfSS, tlsfSF, tlsfFS, tlsfFF };

class TkvDataEntity_Link : public TkvDataEntity {
public:
    TkvDataEntity_Link() = default;

    // The link's interface, without a reference added.
    IkvDataEntity_Link* LinkInterface() { return &m_automation; }

    // The items the link starts and ends at. Not counted: an item that is
    // freed clears the ends that name it, so they read nil from then on.
    TkvDataEntity_GantTime* LinkOwner() const { return m_linkOwner; }
    TkvDataEntity_GantTime* LinkedTo() const { return m_linkedTo; }
    void SetLinkOwner(TkvDataEntity_GantTime* Item) { SetEnd(m_linkOwner, Item); }
    void SetLinkedTo(TkvDataEntity_GantTime* Item) { SetEnd(m_linkedTo, Item); }
    // The item is being freed: every end naming it becomes nil.
    void ForgetEnd(TkvDataEntity_GantTime* Item);

    TLinkStyle LinkStyle() const { return m_linkStyle; }
    void SetLinkStyle(TLinkStyle Value);

    // Counts every change of any link's ends or style, in every chart: a
    // chart's index of where its links run is current while this stands
    // where it stood when the index was made. Links live on the window
    // thread only.
    static uint64_t Changes() { return s_changes; }

    // The control whose link list holds the link; nil once it has left it.
    TkvGant_ComBasic* Gant() const;

    TLinkStartFinishOption StartFinishOption = tlsfNormal;
    TColor LinkColor = 0;
    // A width of 0 draws 1-pixel lines.
    int32_t PenWidth = 0;

protected:
    ~TkvDataEntity_Link() override;
    void* FindInterface(REFIID iid) override;

private:
    void SetEnd(TkvDataEntity_GantTime*& End, TkvDataEntity_GantTime* Item);

    TkvDataEntity_GantTime* m_linkOwner = nullptr; // not owned
    TkvDataEntity_GantTime* m_linkedTo = nullptr;  // not owned
    TLinkStyle m_linkStyle = tlsDefault;
    static inline uint64_t s_changes = 0;
    LinkAutomation m_automation{*this, *this};
};

} // namespace kv
