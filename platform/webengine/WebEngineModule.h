#pragma once
// The one entry point of the browser-engine module. The module is the only code that links the engine; the
// program loads it when a page is first shown, so that starting the program loads no engine at all.
#include <QUrl>
#include <QWidget>
#include <functional>

// Makes the engine's view, owned by parent. report is called before every navigation the view is asked or
// led to make; the view never refuses one. The view loads through its "url" property and stops through its
// "stop" slot, and signals loadStarted() and loadFinished(bool).
using CreateEngineViewFunction = QWidget* (*)(QWidget* parent, std::function<void(const QUrl&)> report);
inline constexpr const char* kCreateEngineViewSymbol = "LumoraCreateEngineView";
