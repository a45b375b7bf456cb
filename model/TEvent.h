#pragma once
// A multicast event of a grid cell and the listeners attached to it. Each
// listener remembers what the last firing delivered.
#include <functional>
#include <vector>

namespace kv {

class TBabGridCell;
class TSingleEventListener;

class TEvent {
public:
    explicit TEvent(TBabGridCell* Sender);
    // Cuts every listener loose and frees those it owns.
    ~TEvent();
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void AddListener(TSingleEventListener* Listener);
    void RemoveListener(TSingleEventListener* Listener);
    void Fire(void* Data);

    TBabGridCell* Sender() const { return m_sender; }
    const std::vector<TSingleEventListener*>& Listeners() const { return m_listeners; }

private:
    std::vector<TSingleEventListener*> m_listeners;
    TBabGridCell* m_sender;
};

class TSingleEventListener {
public:
    using THandler = std::function<void(TSingleEventListener* Listener)>;

    // Attaches itself to Event (when given). One created with OwnedByEvent is
    // freed by the event; create it with CreateOwned.
    TSingleEventListener(TEvent* Event, THandler Handler, bool OwnedByEvent = false);
    static TSingleEventListener* CreateOwned(TEvent& Event, THandler Handler);
    ~TSingleEventListener();
    TSingleEventListener(const TSingleEventListener&) = delete;
    TSingleEventListener& operator=(const TSingleEventListener&) = delete;

    TEvent* Event() const { return m_event; }
    bool OwnedByEvent() const { return m_ownedByEvent; }
    TBabGridCell* LastSender() const { return m_lastSender; }
    TEvent* LastEvent() const { return m_lastEvent; }
    void* LastData() const { return m_lastData; }

private:
    friend class TEvent;

    TEvent* m_event{nullptr};
    THandler m_handler;
    bool m_ownedByEvent{false};
    TBabGridCell* m_lastSender{nullptr};
    TEvent* m_lastEvent{nullptr};
    void* m_lastData{nullptr};
};

} // namespace kv
