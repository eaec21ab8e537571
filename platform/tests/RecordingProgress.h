/*
 * Each setter stores its value, so the matching getter returns it afterwards, and appends one line
 * such as "max 100" to Log. A test can then compare Log with the expected calls in the order they
 * were made.
 */
#pragma once
// Test helper: a progress sink that logs every call, for checking what a long operation shows.
#include "Progress.h"

#include <QString>
#include <QStringList>

class RecordingProgress : public platform::TProgressSink {
public:
    void SetMin(int value) override { Log << QStringLiteral("min %1").arg(min_ = value); }
    void SetMax(int value) override { Log << QStringLiteral("max %1").arg(max_ = value); }
    void SetPosition(int value) override { Log << QStringLiteral("position %1").arg(position_ = value); }
    void SetVisible(bool visible) override { Log << QStringLiteral("visible %1").arg(visible_ = visible); }
    int Min() const override { return min_; }
    int Max() const override { return max_; }
    int Position() const override { return position_; }
    bool Visible() const override { return visible_; }

    QStringList Log;

private:
    // Until a setter runs, the getters report a range of 0 to 100, position 0 and hidden; these
    // starting values never appear in Log.
    int min_ = 0, max_ = 100, position_ = 0;
    bool visible_ = false;
};
