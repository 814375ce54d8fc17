/*
 * Looks up user-visible texts in English or Chinese from two tables built out of one resource
 * list. Numbered texts are found by an id that itself carries the language, fixed pairs by their
 * place in the list, and textOf picks between the two kinds. An id or place outside the tables
 * gives the empty text.
 */
#include "model/strings.h"

#include "model/text_format.h"

#include <cerrno>
#include <system_error>

#include <array>
#include <cstddef>

namespace rv47 {

namespace {

struct NumberedText {
    int id; // English id
    const char* english;
    const char* chinese;
};

// The list is included once for each table, with the macro of the other kind expanding to nothing.
constexpr NumberedText kNumbered[] = {
#define RV47_STRING(id, en, zh) {id, en, zh},
#define RV47_FIXED(name, en, zh)
#include "resources/string_table.inc"
#undef RV47_FIXED
#undef RV47_STRING
};

struct Pair {
    const char* english;
    const char* chinese;
};

// Its order must match enum FixedText, because text() uses the enum value as the index. Both come
// from the same list, which keeps them in step when an entry is added or moved.
constexpr Pair kFixed[] = {
#define RV47_STRING(id, en, zh)
#define RV47_FIXED(name, en, zh) {en, zh},
#include "resources/string_table.inc"
#undef RV47_FIXED
#undef RV47_STRING
};

// The custom range dialog's entries: the Chinese text sits 1000 above the
// clearing question but only 1 above the range message.
constexpr int chineseIdOf(int englishId) {
    return englishId == str::kCustomRangeMessage ? englishId + 1 : englishId + 1000;
}

} // namespace

// Each row answers to two ids: 1120 gives its English text and 2120 its Chinese one. The first
// match wins, so ids must not overlap.
std::string loadResString(int id) {
    for (const auto& t : kNumbered) {
        if (t.id == id)
            return t.english;
        if (chineseIdOf(t.id) == id)
            return t.chinese;
    }
    return {};
}

std::string resString(int n, int languageIndex) {
    return loadResString(languageIndex == 1 ? n + 1000 : n);
}

std::string customClearQuestion(int languageIndex) {
    return loadResString(str::kCustomClearQuestion + 1000 * (languageIndex == 1 ? 1 : 0));
}

// resString would ask for 14030 in Chinese, but this message answers to 13031.
std::string customRangeMessage(int languageIndex) {
    return loadResString(str::kCustomRangeMessage + (languageIndex == 1 ? 1 : 0));
}

std::string text(FixedText which, int languageIndex) {
    const auto i = static_cast<std::size_t>(which);
    if (i >= std::size(kFixed))
        return {};
    return languageIndex == 1 ? kFixed[i].chinese : kFixed[i].english;
}

std::string systemErrorText(int error, int languageIndex) {
    struct Known {
        int error;
        FixedText text;
    };
    // These codes have their own wording in both languages; EACCES and EPERM share one text.
    static const Known kKnown[] = {
        {ENOENT, FixedText::SysNoEntry},
        {EACCES, FixedText::SysAccess},
        {EPERM, FixedText::SysAccess},
        {EISDIR, FixedText::SysIsDirectory},
        {ENOTDIR, FixedText::SysNotDirectory},
        {EINVAL, FixedText::SysInvalid},
        {EFBIG, FixedText::SysTooLarge},
        {ELOOP, FixedText::SysLinkLoop},
        {ENOSPC, FixedText::SysNoSpace},
        {EROFS, FixedText::SysReadOnlyFs},
        {ENAMETOOLONG, FixedText::SysNameTooLong},
        {EIO, FixedText::SysIo},
        {EBUSY, FixedText::SysBusy},
        {EEXIST, FixedText::SysExists},
    };
    for (const Known& k : kKnown)
        if (k.error == error)
            return text(k.text, languageIndex);
    if (languageIndex != 1)
        return std::error_code(error, std::generic_category()).message();
    return fillIn(text(FixedText::SysOther, languageIndex), {std::to_string(error)});
}

std::string textOf(TextId id, int languageIndex) {
    // A number of 0 marks a fixed pair, so no string table entry can be named by id 0.
    return id.number ? resString(id.number, languageIndex) : text(id.fixed, languageIndex);
}

} // namespace rv47
