#pragma once
// What a long operation needs of a progress display: the class library's progress bar
// implements it, tests record it.

namespace platform {

class TProgressSink {
public:
    virtual ~TProgressSink() = default;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    virtual void SetPosition(int value) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Position() const = 0;
    virtual bool Visible() const = 0;
};

// A progress display that shows nothing, for work run where no one watches (benchmarks, fuzzing).
class TNullProgress : public TProgressSink {
public:
    void SetMin(int) override {}
    void SetMax(int) override {}
    void SetPosition(int) override {}
    void SetVisible(bool) override {}
    int Min() const override { return 0; }
    int Max() const override { return 0; }
    int Position() const override { return 0; }
    bool Visible() const override { return false; }
};

}  // namespace platform
