/*
 * Plays a short dot animation on the label of its own object from one coroutine, then leaves the
 * fade to a colour tween.
 */
#include "client/screens/LoadingTextChanger.h"

#include "engine/core/Engine.h"
#include "engine/ui/UILabel.h"

void LoadingTextChanger::OnStart()
{
    myLoadingText = GetObject().GetComponent<pv::UILabel>();
    if (myLoadingText)
        firstString = myLoadingText->GetText();
    loadingString = firstString;
    StartSequence(DotSteps());
}

pv::Sequence LoadingTextChanger::DotSteps()
{
    while (true)
    {
        ++loadingCounter;
        co_await pv::WaitSeconds(kDotDelay);
        // At three dots the text goes back to its bare form and gains a dot in the same step, so
        // the label shows one dot next, not none.
        if (loadingDotNumber > 2)
        {
            loadingString = firstString;
            loadingDotNumber = 0;
        }
        loadingString += '.';
        if (myLoadingText)
            myLoadingText->SetText(loadingString);
        ++loadingDotNumber;
        if (loadingCounter >= kDotSteps)
            break;
    }
    if (myLoadingText)
        GetEngine().GetTweens().ColorTo(*myLoadingText, pv::Color::Clear(), kFadeSeconds);
}
