/*
 * Acts on panels and scenes in answer to keys, taps and button actions. Panels are only shown or
 * hidden, while leaving the screen goes through SceneLoader as a single scene load.
 */
#include "screen/shared_components.h"

#include "engine/log.h"
#include "screen/scene_loader.h"

void ExitPanelController::update() {
    // Only ever shows the panel: a second press of the key does not close it, no() and close() do.
    if (engine().input().back_down) engine::show(exit_panel);
}

void ExitPanelController::yes_exit(const std::string& scene_name) { SceneLoader::getInstance().LoadSceneAsSingle(scene_name); }
void ExitPanelController::no() { engine::hide(exit_panel); }
void ExitPanelController::close() { engine::hide(exit_panel); }

void Menu_controller::play_new_game() { SceneLoader::getInstance().LoadSceneAsSingle("game_config"); }
void Menu_controller::exit() { SceneLoader::getInstance().LoadSceneAsSingle("Home"); }

void ClickHandler::on_click() {
    engine::hide(menu_panel);
    engine::log(" Game Object Clicked!");
}

void Drag::on_pointer_down() { engine::hide(menu); }
