// kvhost: runs scenarios against the controls from the command line.
//   kvhost demo        shows what the library can do so far
//   kvhost version     prints the library version
//   kvhost scaler      the date scaler in a window, or drawn to PNG files
#include <cstdio>
#include <cstring>

#include "host/kvhost/ScalerDemo.h"
#include "host/kvhost/SplitterDemo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Version.h"

namespace {

int Demo(int argc, char** argv) {
    std::printf("kvMorvax %s\n", kv::LibraryVersion());
    std::printf("The controls are not built yet; this demo runs the parts that exist.\n");
    // The run-time library: one date in the labels a time scale would write, in two locales.
    const kv::TDateTime sample = kv::EncodeDate(2024, 2, 29) + kv::EncodeTime(14, 5, 0, 0);
    for (kv::LCID locale : {kv::LOCALE_EN_US, kv::LOCALE_DE_DE}) {
        const kv::TFormatSettings fs = kv::LocaleFormatSettings(locale);
        std::printf("  %s | %s | %s | %s\n", kv::FormatDateTime("dddddd", sample, fs).c_str(),
                    kv::FormatDateTime("c", sample, fs).c_str(),
                    kv::FormatDateTime("mmmm yyyy", sample, fs).c_str(),
                    kv::Format(fs, "%n", 1234567.891).c_str());
    }
    return ScalerDemo(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "demo";
    if (std::strcmp(command, "demo") == 0) return Demo(argc, argv);
    if (std::strcmp(command, "scaler") == 0) return ScalerDemo(argc, argv);
    if (std::strcmp(command, "splitter") == 0) return SplitterDemo(argc, argv);
    if (std::strcmp(command, "version") == 0) {
        std::printf("%s\n", kv::LibraryVersion());
        return 0;
    }
    std::fprintf(stderr, "kvhost: unknown command '%s'\n", command);
    return 2;
}
