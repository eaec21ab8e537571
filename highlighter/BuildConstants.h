#pragma once
// Who made the programs and where to reach them: fixed when the programs are built, shown in the
// highlighted page's footer and in Lumora's About window. Texts are UTF-8. They are short because the
// splash window's contact link shows them in a fixed font on one line of 303 pixels.

inline constexpr char kAuthorName[] = "璐摩拉";
inline constexpr char ContactMailAddress[] = "dev@example.com";
inline constexpr char HomePageAddress[] = "https://lumora.example.com/";
