// The compact record in which the host gets the diagnosis. Its texts come from malloc and are the host's to free.
#pragma once

#include <qxeva.h>

namespace qxeva {

class QxSession;

/// Not valid, and without a location.
DiagnosticResults empty_results();

/// A made-up earth fault, for trying out a host.
DiagnosticResults simulated_results();

/// Also copies the text report into the client's directory, once the reports have been produced.
DiagnosticResults results_of(QxSession const& session);

}  // namespace qxeva
