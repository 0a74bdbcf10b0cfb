#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <vector>

namespace mardusk::velorin::model {

// The server's minutes root node read into a flat list, parents before their children, without
// recursion: a list as deep as the JSON reader takes costs no stack. Topics below `maxDepth`
// levels are left out; their ids are kept, so that notices about them are known.
class minutes_outline {
public:
    struct node {
        QString id;
        QString name;
        // The index of the parent; -1 for the root, which is node 0.
        int parent;
        std::vector<int> children;
        // The first topic with a non-empty id: later ones with the same id are topics of their
        // own that no notice can name.
        bool matchable;
        // Sub-topics of this one were left out.
        bool clipped_below = false;
    };

    minutes_outline(const QJsonObject& root, int maxDepth);

    const std::vector<node>& nodes() const { return m_nodes; }
    // Per topic left out, the id of the topic above it.
    const QHash<QString, QString>& clipped() const { return m_clipped; }
    // The ids of every topic the list holds, those left out for their depth too.
    const QSet<QString>& ids() const { return m_seen; }
    // Per id it holds, the id of the topic above the first topic of that id; empty for the root.
    QHash<QString, QString> parents() const;
    // Topics the list came without, too deep for the JSON reader: their ids are not known.
    int cut() const { return m_cut; }

private:
    void clip_below(const QJsonValue& sub, const QString& above);

    std::vector<node> m_nodes;
    QSet<QString> m_seen;
    QHash<QString, QString> m_clipped;
    int m_cut = 0;
};

}  // namespace mardusk::velorin::model
