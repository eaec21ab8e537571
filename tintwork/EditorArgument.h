#pragma once
// Tintwork's command line: one argument, the picture's full path with every blank written as "?", so that it
// stays a single argument without quoting. Lumora encodes it when it starts the editor; Tintwork decodes it.
#include <QString>

inline QString EncodeEditorArgument(QString path) { return path.replace(QLatin1Char(' '), QLatin1Char('?')); }

// File names the programs hand over never contain "?", so every "?" stands for a blank.
inline QString DecodeEditorArgument(QString argument) {
    return argument.replace(QLatin1Char('?'), QLatin1Char(' '));
}
