/*
 * Delivers an incoming message to the handler that claimed its address, or drops it when nobody
 * did. Claims cover one address or a range and may not overlap, so a lookup has at most one
 * answer. They live in one list, and an index maps single addresses to positions in it, so the two
 * must change together.
 */
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>

#include <algorithm>

VXReplyRouter::VXReplyRouter(QObject* parent) : QObject(parent) {}

VXReplyRouter::~VXReplyRouter() = default;

bool VXReplyRouter::own(uint32_t address, QObject* owner, Handler handler)
{
    return ownRange(address, address, owner, std::move(handler));
}

bool VXReplyRouter::ownRange(uint32_t first, uint32_t last, QObject* owner, Handler handler)
{
    if (!owner || !handler || last < first)
        return false;
    for (const Claim& c : _claims) {
        // Both ends are inclusive: 0x10..0x1F and 0x1F..0x2F collide at 0x1F. Claims of a dead
        // owner don't count, but an owner's own earlier claims do.
        if (c.owner && c.first <= last && first <= c.last) {
            qWarning().noquote() << QStringLiteral("VXReplyRouter: 0x%1..0x%2 claimed by %3 is owned by %4 already")
                                        .arg(first, 0, 16)
                                        .arg(last, 0, 16)
                                        .arg(QString::fromLatin1(owner->metaObject()->className()),
                                             QString::fromLatin1(c.owner->metaObject()->className()));
            return false;
        }
    }
    // Worked out before the new claim is added, which would otherwise be found itself. One
    // connection per owner is enough, since dropClaimsOf removes all its claims at once.
    const bool firstClaim = std::none_of(_claims.begin(), _claims.end(), [owner](const Claim& c) { return c.owner == owner; });
    _claims.push_back(Claim{first, last, owner, std::move(handler)});
    if (first == last)
        _single.insert(first, int(_claims.size()) - 1);
    if (firstClaim)
        connect(owner, &QObject::destroyed, this, [this, owner] { dropClaimsOf(owner); });
    return true;
}

void VXReplyRouter::dropClaimsOf(QObject* owner)
{
    // The QPointer is already null when `destroyed` runs; drop the dead claims of anyone.
    Q_UNUSED(owner);
    _claims.erase(std::remove_if(_claims.begin(), _claims.end(), [](const Claim& c) { return c.owner.isNull(); }),
                  _claims.end());
    // Erasing shifts the later claims, so the stored positions are rebuilt from scratch.
    _single.clear();
    for (int i = 0; i < int(_claims.size()); ++i)
        if (_claims[size_t(i)].first == _claims[size_t(i)].last)
            _single.insert(_claims[size_t(i)].first, i);
}

const VXReplyRouter::Claim* VXReplyRouter::find(uint32_t address) const
{
    // Single addresses are answered from the index; the scan below is needed for ranges.
    if (const auto it = _single.constFind(address); it != _single.cend()) {
        const Claim& c = _claims[size_t(*it)];
        return c.owner ? &c : nullptr;
    }
    for (const Claim& c : _claims)
        if (c.owner && c.first <= address && address <= c.last)
            return &c;
    return nullptr;
}

QObject* VXReplyRouter::ownerOf(uint32_t address) const
{
    const Claim* c = find(address);
    return c ? c->owner.data() : nullptr;
}

void VXReplyRouter::analysisData(uint32_t address, const VXByteList& data)
{
    // Runs before the lookup, so a late echo reaches no handler and routed isn't emitted for it.
    if (_stale && _stale(address, data)) {
        qDebug().noquote() << QStringLiteral("VXReplyRouter: a late echo of 0x%1, overtaken by a newer write; dropped").arg(address, 0, 16);
        return;
    }
    const Claim* claim = find(address);
    if (!claim) {
        if (!_unownedSeen.contains(address)) {
            _unownedSeen.insert(address);
            qDebug().noquote() << QStringLiteral("VXReplyRouter: no owner for 0x%1 (%2 bytes); dropped, logged once")
                                      .arg(address, 0, 16)
                                      .arg(data.size());
        }
        return;
    }
    // The handler may claim or drop addresses: call a copy.
    const Handler handler = claim->handler;
    handler(address, data);
    // Emitted after the handler has returned. The claim pointer isn't used any more here, as the
    // handler may have changed the list behind it.
    Q_EMIT routed(address);
}

void VXReplyRouter::resetCurrentPatch() { Q_EMIT deviceGone(); }
