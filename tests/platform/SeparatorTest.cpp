#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/SeparatorGuard.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"

namespace {

namespace fs = std::filesystem;

// Saves an environment variable and puts it back when the scope ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvGuard() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

void SetOrUnset(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

// Compiles a locale into `dir`; false when the tool or the sources are missing.
bool MakeLocale(const fs::path& dir, const std::string& source) {
    const fs::path target = dir / (source + ".UTF-8");
    const std::string command =
        "localedef -i " + source + " -f UTF-8 '" + target.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::exists(target / "LC_NUMERIC");
}

TEST(ReadDecimalSeparator, FollowsTheRegionalSettings) {
    // A fresh machine has only C and C.UTF-8: compile the locales needed into
    // a folder of our own and point LOCPATH at it.
    char pattern[] = "/tmp/platform-text-locales-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    struct RemoveDir {
        fs::path dir;
        ~RemoveDir() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removeDir{dir};

    if (!MakeLocale(dir, "ru_RU"))
        GTEST_SKIP() << "localedef could not compile ru_RU.UTF-8 (tool or locale sources missing)";
    // ps_AF writes its decimal point as the two-byte "٫".
    const bool pashto = MakeLocale(dir, "ps_AF");

    EnvGuard lcAll("LC_ALL"), lcNumeric("LC_NUMERIC"), lang("LANG"), locPath("LOCPATH");
    SeparatorGuard restore(DecimalSeparator());
    setenv("LOCPATH", dir.c_str(), 1);

    struct Case {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        char expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", ','},
        {nullptr, "ru_RU.UTF-8", "C", ','},
        {nullptr, "C", "ru_RU.UTF-8", '.'},
        {"ru_RU.UTF-8", "C", "C", ','},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", '.'},
        {"", "", "ru_RU.UTF-8", ','},  // empty settings count as unset
        {nullptr, nullptr, "xx_XX.UTF-8", '.'},  // not installed: C
        {nullptr, nullptr, nullptr, '.'},
        {nullptr, nullptr, "ps_AF.UTF-8", '.'},  // more than one byte
    };
    for (const Case& c : cases) {
        if (!pashto && c.lang && std::string(c.lang) == "ps_AF.UTF-8") continue;
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                     " LC_NUMERIC=" + (c.lcNumeric ? c.lcNumeric : "(unset)") +
                     " LANG=" + (c.lang ? c.lang : "(unset)"));
        SetOrUnset("LC_ALL", c.lcAll);
        SetOrUnset("LC_NUMERIC", c.lcNumeric);
        SetOrUnset("LANG", c.lang);
        SetDecimalSeparator('#');
        ReadDecimalSeparator();
        EXPECT_EQ(DecimalSeparator(), c.expected);
    }

    // The conversions take the separator just read.
    SetOrUnset("LC_ALL", nullptr);
    SetOrUnset("LC_NUMERIC", nullptr);
    SetOrUnset("LANG", "ru_RU.UTF-8");
    ReadDecimalSeparator();
    EXPECT_EQ(StrToFloat("2,5"), 2.5L);
    EXPECT_EQ(FixedText(2.5L), "2,5000000");
}

}  // namespace
