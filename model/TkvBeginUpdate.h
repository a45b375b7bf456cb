#pragma once
// Opens an update bracket only when something really changes: BeginOnce runs
// OnBegin the first time; destruction runs OnEnd only if it was begun.
#include <functional>

namespace kv {

class TkvBeginUpdate {
public:
    using THandler = std::function<void()>;

    TkvBeginUpdate(THandler OnBegin, THandler OnEnd);
    ~TkvBeginUpdate();
    TkvBeginUpdate(const TkvBeginUpdate&) = delete;
    TkvBeginUpdate& operator=(const TkvBeginUpdate&) = delete;

    void BeginOnce();
    bool Begun() const { return m_begun; }

private:
    bool m_begun{false};
    THandler m_onBegin;
    THandler m_onEnd;
};

} // namespace kv
