// The program's start.
#include "app/Main.h"

#include "app/Application.h"
#include "app/Splash.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace app {

void Main(Application& app) {
  // The common controls are initialised by the backend before any window exists.
  app.ClaimInstance();
  auto loaded = app.Signatures().LoadSignatures();
  app.SetSignaturesLoaded(loaded.ok());
  if (!loaded) app.Runtime().MsgBox(signatures::LoadFailureText(loaded.error()));
  // A damaged hash store is never used; the program runs on by fingerprint.
  const std::string hashPath = signatures::HashStorePathBeside(app.Platform().files(), app.Signatures().DatabasePath());
  if (auto hashes = app.Hashes().Load(app.Platform().files(), hashPath); !hashes) {
    app.Runtime().MsgBox(signatures::HashStoreFailureText(hashPath, hashes.error()));
  }
  app.SplashForm()->Show();
}

}  // namespace app
