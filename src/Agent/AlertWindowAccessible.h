#pragma once

// Lets screen readers see every AlertWindow as an alert: named by the product and
// its heading, described by its message lines, busy while its work runs.
// Idempotent; main thread only.
void installAlertWindowAccessibility();
