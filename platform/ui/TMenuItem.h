#pragma once
// One entry of a popup menu: a caption and what a click does. A caption of
// "-" makes a separator line.
#include <string>
#include <vector>

#include "platform/ui/TComponent.h"

namespace kv {

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption) { m_caption = caption; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { m_enabled = value; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool value) { m_checked = value; }
    bool IsLine() const { return m_caption == "-"; }

    // Sub-items: the item list of a menu. An added item is owned by this item.
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int index) const;
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    void Clear();
    TMenuItem* Parent() const { return m_parentItem; }

    // Raises OnClick.
    virtual void Click();

    TNotifyEvent OnClick;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::string m_caption;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    std::vector<TMenuItem*> m_items;   // owned through the component list
    TMenuItem* m_parentItem = nullptr; // not owned
};

} // namespace kv
