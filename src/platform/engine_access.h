#pragma once

namespace fc {
class Resources;
// The resource store of the running engine (kept apart so headers need not see Engine).
Resources& CurrentResources();
}  // namespace fc
