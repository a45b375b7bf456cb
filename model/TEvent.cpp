#include "model/TEvent.h"

#include <algorithm>
#include <utility>

namespace kv {

TEvent::TEvent(TBabGridCell* Sender) : m_sender(Sender) {}

TEvent::~TEvent() {
    std::vector<TSingleEventListener*> listeners = std::move(m_listeners);
    m_listeners.clear();
    for (TSingleEventListener* listener : listeners) {
        listener->m_event = nullptr;
        if (listener->m_ownedByEvent) delete listener;
    }
}

void TEvent::AddListener(TSingleEventListener* Listener) {
    if (!Listener || std::find(m_listeners.begin(), m_listeners.end(), Listener) != m_listeners.end()) return;
    // A listener belongs to one event at a time.
    if (Listener->m_event && Listener->m_event != this) Listener->m_event->RemoveListener(Listener);
    m_listeners.push_back(Listener);
    Listener->m_event = this;
}

void TEvent::RemoveListener(TSingleEventListener* Listener) {
    if (!Listener) return;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), Listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
    if (Listener->m_event == this) Listener->m_event = nullptr;
}

void TEvent::Fire(void* Data) {
    // A handler may remove or free listeners, itself included: walk a copy and
    // skip whoever has left meanwhile.
    std::vector<TSingleEventListener*> listeners = m_listeners;
    for (TSingleEventListener* listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) continue;
        listener->m_lastSender = m_sender;
        listener->m_lastEvent = this;
        listener->m_lastData = Data;
        if (listener->m_handler) {
            TSingleEventListener::THandler handler = listener->m_handler;
            handler(listener);
        }
    }
}

TSingleEventListener::TSingleEventListener(TEvent* Event, THandler Handler, bool OwnedByEvent)
    : m_handler(std::move(Handler)), m_ownedByEvent(OwnedByEvent) {
    if (Event) Event->AddListener(this);
}

TSingleEventListener* TSingleEventListener::CreateOwned(TEvent& Event, THandler Handler) {
    // Owned by the event from this expression on: the event frees it.
    return new TSingleEventListener(&Event, std::move(Handler), true);
}

TSingleEventListener::~TSingleEventListener() {
    if (m_event) m_event->RemoveListener(this);
}

} // namespace kv
