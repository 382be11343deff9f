// The program's start.
#include "app/Main.h"

#include "app/Application.h"
#include "app/Splash.h"
#include "signatures/engine/ModSignature.h"

namespace app {

void Main(Application& app) {
  // The common controls are initialised by the backend before any window exists.
  app.ClaimInstance();
  auto loaded = app.Signatures().LoadSignatures();
  app.SetSignaturesLoaded(loaded.ok());
  if (!loaded) app.Runtime().MsgBox(signatures::LoadFailureText(loaded.error()));
  app.SplashForm()->Show();
}

}  // namespace app
