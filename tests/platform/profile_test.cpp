// The private-profile rules the settings rely on, checked on the real platform and on the
// simulated one with the same cases.

#include <gtest/gtest.h>

#include <string>

#include "platform/windows_api.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

constexpr char sampleFile[] =
    "\xEF\xBB\xBF"  // a UTF-8 byte-order mark, as some editors write
    "Top=1\r\n"
    "; a comment line\r\n"
    "[Viewmodel]\r\n"
    "  VerticalFov  =   60  \r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Quoted=\"12.5\"\r\n"
    "Single='7'\r\n"
    "Unmatched=\"8'\r\n"
    "Lone=\"\r\n"
    "Long=abcdefghij\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    ";Commented=1\r\n"
    "[ controls ]\r\n"
    "ToggleKey=0x1F\n"
    "[Broken\r\n"
    "InViewmodel=4\r\n"
    "[Extra]]\r\n"
    "Name=5\r\n"
    "[Viewmodel]\r\n"
    "Later=3\r\n"
    "VerticalFov=99\r\n";

class Profile : public testing::Test {
protected:
    void SetUp() override {
        file_ = (dir_ / "Velmar.ini").wstring();
        test::writeTextFile(dir_ / "Velmar.ini", sampleFile);
    }

    std::wstring read(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, DWORD size = 64,
                      DWORD* count = nullptr) {
        wchar_t buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        const DWORD copied = GetPrivateProfileStringW(section, key, fallback, buffer, size, file_.c_str());
        if (count != nullptr) *count = copied;
        return buffer;
    }

    test::TempDir dir_;
    std::wstring file_;
};

TEST_F(Profile, StringRules) {
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    } const cases[] = {
        {L"Viewmodel", L"VerticalFov", L"60"},  // trimmed; the first section of the name wins
        {L"VIEWMODEL", L"verticalfov", L"60"},  // names compare case-insensitively
        {L"Controls", L"TOGGLEKEY", L"0x1F"},   // section names are trimmed
        {L" Controls ", L" ToggleKey ", L"0x1F"},  // and so are the names asked for
        {L"", L"Top", L"1"},                      // keys before any section
        {L"Controls", L"InViewmodel", L"4"},      // "[Broken" opens no section
        {L"Broken", L"InViewmodel", L"dflt"},
        {L"Extra]", L"Name", L"5"},               // a name runs to the last "]"
        {L"Viewmodel", L"Empty", L""},          // present but empty: not the default
        {L"Viewmodel", L"NoEquals", L"dflt"},   // a key without a value
        {L"Viewmodel", L"Quoted", L"12.5"},     // one matching pair of quotes goes
        {L"Viewmodel", L"Single", L"7"},
        {L"Viewmodel", L"Unmatched", L"\"8'"},  // quotes that do not match stay
        {L"Viewmodel", L"Lone", L"\""},
        {L"Viewmodel", L"Twice", L"first"},     // the first matching key wins
        {L"Viewmodel", L"Commented", L"dflt"},  // comment lines hold no keys
        {L"Viewmodel", L"Later", L"dflt"},      // keys of a second section of the same name are not seen
        {L"Viewmodel", L"Missing", L"dflt"},
        {L"Missing", L"VerticalFov", L"dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.section, c.key, L"dflt"), c.expected) << "key " << testing::PrintToString(std::wstring(c.key));
}

TEST_F(Profile, Utf16FilesAreRead) {
    const char utf16[] = "\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0";
    test::writeFile(dir_ / "utf16.ini", utf16, sizeof utf16 - 1);
    wchar_t buffer[8];
    const std::wstring path = (dir_ / "utf16.ini").wstring();
    EXPECT_EQ(GetPrivateProfileStringW(L"A", L"k", L"", buffer, 8, path.c_str()), 1u);
    EXPECT_EQ(std::wstring(buffer), L"v");
}

TEST_F(Profile, DefaultsAndTruncation) {
    DWORD count = 0;
    EXPECT_EQ(read(L"Viewmodel", L"Missing", L"56  ", 64, &count), L"56");  // trailing blanks of a default go
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(read(L"Viewmodel", L"Long", L"", 5, &count), L"abcd");  // size - 1 characters and the zero
    EXPECT_EQ(count, 4u);

    wchar_t buffer[8];
    const std::wstring missingFile = (dir_ / "absent.ini").wstring();
    EXPECT_EQ(GetPrivateProfileStringW(L"Viewmodel", L"VerticalFov", L"56", buffer, 8, missingFile.c_str()), 2u);
    EXPECT_EQ(std::wstring(buffer), L"56");
}

TEST_F(Profile, IntegerRules) {
    struct Case {
        const char* value;
        UINT expected;
    } const cases[] = {
        {"10", 10u},         {"  -5", static_cast<UINT>(-5)}, {"+7", 7u},     {"0x1F", 31u},
        {"0o17", 15u},       {"0b101", 5u},                   {"12abc", 12u}, {"abc", 0u},
        {"0X10", 0u},        {"4294967297", 1u},              {"-0x10", static_cast<UINT>(-16)},
        {"\"300\"", 300u},   {"0x", 0u},
    };
    for (const Case& c : cases) {
        test::writeTextFile(dir_ / "int.ini", std::string("[Gameplay]\r\nValue=") + c.value + "\r\nEmpty=\r\n");
        const std::wstring path = (dir_ / "int.ini").wstring();
        EXPECT_EQ(GetPrivateProfileIntW(L"Gameplay", L"Value", 42, path.c_str()), c.expected) << c.value;
        EXPECT_EQ(GetPrivateProfileIntW(L"Gameplay", L"Empty", 42, path.c_str()), 42u);
        EXPECT_EQ(GetPrivateProfileIntW(L"Gameplay", L"Missing", -1, path.c_str()), static_cast<UINT>(-1));
    }
}

}  // namespace
}  // namespace trevik
