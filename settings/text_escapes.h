#pragma once
// How texts are written into the settings file so that they read back the same.

#include <string>
#include <string_view>

namespace corvane {

// Names, attribute values and text contents: the scanner ends a value at a
// double quote and a tag at ">", and takes every "<" for the start of a tag,
// so these characters would not survive a save and a load. They are written
// as the entities &quot; &lt; &gt; and &amp; ("&" itself too, so that a value
// holding the letters "&lt;" reads back as written).
std::string encodeEntities(std::string_view text);

// The reverse, for attribute values and text contents. Files written before
// entities were used contain none, but may hold a bare "&": only the four
// exact entity names are decoded and every other "&" stays as it is.
std::string decodeEntities(std::string_view text);

// Binary values keep their own escapes, written by a backslash and a letter:
// NUL \0, TAB \t, LF \n, CR \r, " \", ' \', < \< and the backslash \\. Every
// other byte is written as itself; no entities are used here.
std::string escapeBinary(std::string_view bytes);

// The reverse; a backslash before any other character, or at the very end,
// is kept as it is.
std::string unescapeBinary(std::string_view text);

}  // namespace corvane
