#pragma once
// Chainable event: several handlers run in the order they were added.
// Assigning replaces every handler (the original's single-handler style).
#include <functional>
#include <vector>
#include <exception>

namespace fw {

template <class... A>
class Event {
public:
    using Fn = std::function<void(A...)>;
    void add(Fn f) { if (f) m_h.push_back(std::move(f)); }
    Event& operator+=(Fn f) { add(std::move(f)); return *this; }
    Event& operator=(Fn f) { m_h.clear(); add(std::move(f)); return *this; }
    void clear() { m_h.clear(); }
    bool empty() const { return m_h.empty(); }
    explicit operator bool() const { return !m_h.empty(); }
    void operator()(A... a) const
    {
        const auto copy = m_h;
        for (const auto& h : copy) h(a...);
    }
private:
    std::vector<Fn> m_h;
};

// Thrown by a handler to abandon the operation silently (the original's Abort).
struct AbortError : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace fw
