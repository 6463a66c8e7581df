// settings_defaults: prints the settings file of the default settings (AppSettings as
// constructed) as compact JSON, for tests that put a few keys over them.
#include "app/core/settings/settings_json.h"

#include <cstdio>

int main()
{
    const std::string text = quorvel::settingsToJson(quorvel::AppSettings()).dump();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
