#include "host/kvhost/DemoProgram.h"

#include <cstdio>

#include "host/kvhost/Programs.h"
#include "host/kvhost/ScalerDemo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Version.h"

namespace kvhost {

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

int Version(int argc, char** argv) {
    if (!ParseOptions("version", argc, argv)) return 2;
    std::printf("%s\n", kv::LibraryVersion());
    return 0;
}

} // namespace kvhost
