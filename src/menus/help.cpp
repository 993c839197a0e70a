/*
 * Stateless button handlers; close() unloads the overlay by the same scene name the home screen
 * loads it under.
 */
#include "menus/help.h"
#include "screen/program_settings.h"

#include "device/communicate_with_android.h"
#include "screen/scene_loader.h"

void Help::how_to_play() { engine().platform().open_url(program_settings(engine()).help_video_link); }

void Help::send_mail() { device::Communicate_With_Android::get_instance().send_mail(); }

void Help::close() { SceneLoader::getInstance().unload("Help"); }
