#pragma once
// The advertisement unit ids and the application id of the publisher's
// account. They are settings of the program (settings.json), so every call of
// getInstance() fills the shared instance from the settings of the running
// engine: an edited setting, or a later engine in the same process, is never
// answered with stale ids.
#include <string>
#include <vector>

class AdIDStore {
public:
    static AdIDStore& getInstance();

    std::string app_id;
    std::string banner_ad1;
    std::vector<std::string> interstial_ad1;   // one entry
    std::string rewardedAd_Id;

private:
    AdIDStore() = default;
};
