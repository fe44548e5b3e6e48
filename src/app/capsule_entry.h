#pragma once

namespace ks {

struct AppContext;

// The capsule role's application entry: the bar's QML types, then the capsule's owner until
// the event loop ends. The capsule program calls it directly; the full program in the capsule
// role does through appMain().
void capsuleAppMain(const AppContext& context);

} // namespace ks
