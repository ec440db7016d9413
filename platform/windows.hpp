// Titled windows without a desktop: a visible window's text is a notice, and only this process can find it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Hidden at first. It can be found by its title until it is closed or destroyed.
class Window {
public:
    explicit Window(std::string title);
    ~Window();
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    /// Null when no open window has this title.
    static Window* find(std::string_view title);

    void set_text(std::string text);
    void show();
    void hide() { visible_ = false; }
    void close();
    [[nodiscard]] bool is_visible() const { return visible_; }

private:
    void display() const;

    static inline Window* newest_ = nullptr;
    Window* older_;
    std::string title_;
    std::string text_;
    bool visible_ = false;
};

}  // namespace platform
