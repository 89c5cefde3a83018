/*
 * Holds the process-wide pair of ad services and creates desktop placeholders on first use when
 * none has been set. Both placeholders draw on one stage, built from the stored settings. The
 * shared state has no lock of its own.
 */
#include "client/platform/AdServices.h"

#include "client/platform/desktop/DesktopAdService.h"
#include "client/platform/desktop/DesktopVideoAdService.h"

namespace
{
struct Services
{
    DesktopAdSettings settings;
    std::shared_ptr<DesktopAdStage> stage; // shared by the desktop placeholders of both services
    std::shared_ptr<IAdService> main;
    std::shared_ptr<IVideoAdService> video;
};

Services& Current()
{
    static Services services;
    return services;
}

const std::shared_ptr<DesktopAdStage>& Stage()
{
    Services& services = Current();
    if (!services.stage)
        services.stage = std::make_shared<DesktopAdStage>(services.settings);
    return services.stage;
}
} // namespace

IAdService& AdServices::Main()
{
    return *SharedMain();
}

std::shared_ptr<IAdService> AdServices::SharedMain()
{
    Services& services = Current();
    if (!services.main)
        services.main = std::make_shared<DesktopAdService>(Stage());
    return services.main;
}

IVideoAdService& AdServices::Video()
{
    Services& services = Current();
    if (!services.video)
        services.video = std::make_shared<DesktopVideoAdService>(Stage());
    return *services.video;
}

void AdServices::SetMain(std::shared_ptr<IAdService> service)
{
    // Callers that kept the pointer from SharedMain go on using the old service. Passing null
    // makes the next access create a desktop one.
    Current().main = std::move(service);
}

void AdServices::SetVideo(std::shared_ptr<IVideoAdService> service)
{
    Current().video = std::move(service);
}

void AdServices::UseDesktop(const DesktopAdSettings& settings)
{
    Services& services = Current();
    services.settings = settings;
    // The stage and both services are replaced together, so neither is left on the old stage.
    services.stage = std::make_shared<DesktopAdStage>(settings);
    services.main = std::make_shared<DesktopAdService>(services.stage);
    services.video = std::make_shared<DesktopVideoAdService>(services.stage);
}

void AdServices::Reset()
{
    // Also restores default settings; the next access builds services anew.
    Current() = Services{};
}

bool AdServices::IsCoveringScreen()
{
    // Asking creates whichever service does not exist yet; Video is consulted only when Main is
    // not covering.
    return Main().IsCoveringScreen() || Video().IsCoveringScreen();
}
