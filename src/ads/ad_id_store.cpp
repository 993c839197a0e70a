/*
 * Copies the advertisement ids from the current engine's settings into one process-wide object,
 * falling back to default-constructed settings when no engine is current.
 */
#include "ads/ad_id_store.h"
#include "screen/program_settings.h"

#include "engine/engine.h"

AdIDStore& AdIDStore::getInstance() {
    static AdIDStore instance;
    engine::Engine* e = engine::Engine::current();
    const ProgramSettings defaults;
    const ProgramSettings& s = e ? program_settings(*e) : defaults;
    instance.app_id = s.ads_app_id;
    instance.banner_ad1 = s.ad_unit_banner;
    instance.interstial_ad1 = {s.ad_unit_interstitial};
    instance.rewardedAd_Id = s.ad_unit_rewarded;
    return instance;
}
