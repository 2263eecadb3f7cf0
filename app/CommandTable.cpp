#include "app/CommandTable.h"

#include "app/UiPort.h"

void TCommandTable::Click(const QString &handler)
{
    const auto it = handlers_.find(handler);
    if (it == handlers_.end())
        return;
    // A copy: the handler may replace itself while it runs.
    const std::function<void()> run = it->second;
    ui_.Run(run);
}
