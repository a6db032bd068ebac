#pragma once

class QApplication;

namespace quelmo {

// Application identity, the window icon and the window font (Tahoma, 11
// pixels). Debian ships no Tahoma, but fonts-wine has a metric-compatible one
// outside fontconfig's path; the fixed layout depends on those metrics.
void SetUpApplication(QApplication& app);

} // namespace quelmo
