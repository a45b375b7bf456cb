#pragma once
// A dependency link from one time item to another.
#include <cstdint>

#include "model/TkvDataEntity.h"
#include "platform/gdi/Colors.h"

namespace kv {

enum TLinkStyle : uint8_t { tlsDefault, tlsMSProject, tlsUserDraw };
enum TLinkStartFinishOption : uint8_t { tlsfNormal, tlsfSS, tlsfSF, tlsfFS, tlsfFF };

class TkvDataEntity_Link : public TkvDataEntity {
public:
    TkvDataEntity_Link() = default;

    TLinkStartFinishOption StartFinishOption = tlsfNormal;
    // The items the link starts and ends at; not owned, cleared with them.
    TkvDataEntity* LinkOwner = nullptr;
    TkvDataEntity* LinkedTo = nullptr;
    TLinkStyle LinkStyle = tlsDefault;
    TColor LinkColor = 0;
    // A width of 0 draws 1-pixel lines.
    int32_t PenWidth = 0;

protected:
    ~TkvDataEntity_Link() override = default;
};

} // namespace kv
