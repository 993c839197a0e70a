/*
 * Declares components that are attached to scene objects and driven by the engine's update and
 * pointer callbacks or by button actions. Those that work on a panel receive it in their
 * constructor and keep a plain pointer.
 */
#pragma once
// Small components any screen may carry: the back-key exit confirmation, the
// new-game / exit menu, and two touch handlers that close a panel.
#include <string>

#include "engine/engine.h"

class ExitPanelController : public engine::Component {
public:
    explicit ExitPanelController(engine::Object* exit_panel) : exit_panel(exit_panel) {}
    const char* type_name() const override { return "ExitPanelController"; }
    void update() override;
    void yes_exit(const std::string& scene_name);
    void no();
    void close();
    // Not owned: nothing here deletes it, so the panel must outlive its use by this component.
    engine::Object* exit_panel;
};

class Menu_controller : public engine::Component {
public:
    const char* type_name() const override { return "Menu_controller"; }
    void play_new_game();
    void exit();
};

// Reacts to a completed click, while Drag already reacts when the pointer goes down.
class ClickHandler : public engine::Component {
public:
    explicit ClickHandler(engine::Object* menu_panel) : menu_panel(menu_panel) {}
    const char* type_name() const override { return "ClickHandler"; }
    void on_click() override;
    engine::Object* menu_panel;
};

class Drag : public engine::Component {
public:
    explicit Drag(engine::Object* menu) : menu(menu) {}
    const char* type_name() const override { return "Drag"; }
    void on_pointer_down() override;
    engine::Object* menu;
};
