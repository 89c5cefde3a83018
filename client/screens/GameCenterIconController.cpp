/*
 * Gives an image its sprite and size once at start, using the image on its own object when myImage
 * is unset.
 */
#include "client/screens/GameCenterIconController.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

void GameCenterIconController::OnStart()
{
    pv::UIImage* image = myImage ? myImage.Get() : GetObject().GetComponent<pv::UIImage>();
    if (image == nullptr)
        return;
    image->SetSprite(googlePlayIcon);
    image->SetSize({kWidth, kHeight});
}
