#pragma once
// Requests that later starts of the program send to the running instance: the activation
// text, and commands that the panel carries out and answers with their outcome.

#include "platform/platform.h"

#include <QPointer>
#include <QString>

namespace kvc {

class TMainPanel;

class RequestRouter {
public:
    // Requests that arrive while there is no panel (starting or closing) are answered and
    // dropped, as the panel itself would drop them.
    void setPanel(TMainPanel* panel) { panel_ = panel; }
    void route(const QString& request, platform::InstanceChannel::Responder respond);

private:
    QPointer<TMainPanel> panel_;
};

// Carries out one command line on the running panel; `respond` is called once with the
// outcome, at once or when the command has finished.
void ServeCommand(TMainPanel& panel, const QStringList& arguments,
                  const platform::InstanceChannel::Responder& respond);

} // namespace kvc
