// Draws two weeks of the date scaler into a PNG file; no display needed.
#include <cstdio>

#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "scale/TkvDateScaler.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "scaler.png";

    kv::TForm form(nullptr);
    form.SetBounds(0, 0, 820, 100);
    auto* scaler = new kv::TkvDateScaler(&form); // the form frees it
    scaler->SetParent(&form);
    scaler->SetHorizontal(true);
    scaler->SetBounds(0, 0, 800, 45);
    scaler->SetStart(kv::EncodeDate(2024, 3, 4));
    scaler->SetStop(kv::EncodeDate(2024, 3, 18));

    form.Show();
    kv::Headless::Pump(); // runs the paint the window is waiting for
    if (!kv::Headless::CaptureToPNG(scaler->Handle(), path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s\n", path);
    return 0;
}
