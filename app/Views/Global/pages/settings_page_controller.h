// The pattern every device settings page follows: when it starts it asks the processor for its
// block(s); while it lives, each report of the processor for one of its blocks (the block or an
// item in its range) makes it build its rows again from the record; a change the user makes is
// stored first, then written, by the record. Pages keep no copies of the values.
#pragma once

#include "Views/Global/pages/settings_rows_model.h"
#include "model/GlobalDataStruct.h"

#include <QList>
#include <QObject>

class VXConnectedDevice;

class VXSettingsPageController : public QObject {
    Q_OBJECT
public:
    VXSettingsPageController(GlobalDataStruct& record, const VXConnectedDevice& device,
                             QList<GlobalDataStruct::Block> blocks, QObject* parent = nullptr);

    // Asks for the page's blocks (the Controls page asks for its second one later).
    virtual void start();
    // The rows to show now, in order; hidden rows are left out.
    virtual QList<VXSettingsRow> rows() const = 0;
    // How many times the page was built again (tests).
    int rebuilds() const { return _rebuilds; }

Q_SIGNALS:
    // The rows changed: the view refreshes them.
    void rowsChanged();

protected:
    // Rows are built by const rows(); the user's changes made through them call this.
    void rebuild() const;
    GlobalDataStruct& _record;
    const VXConnectedDevice& _device;
    const QList<GlobalDataStruct::Block> _blocks;

private:
    mutable int _rebuilds = 0;
};

// A stored value shown in a list: its position when it lies inside, else the first option.
int vxShownIndex(int64_t value, int count);
