#pragma once
// Who made the programs and where to reach them: fixed when the programs are built, shown in the
// highlighted page's footer and in Lumora's About window. Texts are UTF-8.

inline constexpr char kAuthorName[] = "Lumora 开发组";
inline constexpr char ContactMailAddress[] = "team@example.com";
inline constexpr char HomePageAddress[] = "https://lumora.example.com/";
