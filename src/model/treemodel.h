#pragma once

#include "model/treeitem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace mardusk::velorin::service {
class meeting_minutes_service;
}

namespace mardusk::velorin::model {

class minutes_outline;

// The minutes outline, a replica of the server's: column 0 is the topic text, column 1 is
// always empty (the view's "more" button). Every local edit sends exactly one command per topic
// the server knows: the primary operation; neighbours moved along with it (sub-topics promoted,
// following siblings adopted) move without commands, and every receiver replays the same
// restructuring, as the server does.
//
// The server applies commands in the order they reach it and answers each to every participant,
// its sender too. Notices are applied by ids: a server row counts only the topics the server
// knows, never the new topics not yet named here. An own command is kept until its answer: a
// notice of another's edit heard before that answer was applied first by the server; where that
// order matters the outline is rebuilt from a copy of the server's (the last list with what the
// server applied since), the own commands not answered yet applied again on it; so is an own
// command the server refused. While there is a copy it follows the server by its notices alone,
// and a later list tells nothing new: it may be older, or overtake notices it holds. Without one, a
// list is read as it comes: on another road, it may be older than what was heard since its request,
// or not yet hold own commands; those are applied again on it. Notices the server sent before it
// made the list may still come after it: a move of a topic to the parent the list shows it under
// may be one of them, and a list asked for then tells.
class treemodel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Topics are kept this many levels below the minutes, deeper ones left out: the outline is
    // 435 pixels wide, and every level costs the view a frame of recursion.
    static constexpr int kMaxDepth = 64;
    // An own edit the server refused; the outline shows the server's again.
    // A topic whose creation the server refuses goes again this many times, then the user is
    // told: a server that refuses it for good would be asked for ever.
    static constexpr int kCreateRetries = 3;
    enum class refused_edit { subject, create, rename, remove, move };
    Q_ENUM(refused_edit)

    treemodel(std::shared_ptr<service::meeting_minutes_service> service, QObject* parent);
    ~treemodel() override;

    // Makes the tree the server's root node. The first load resets the model; later ones change
    // only what differs and keep the new topics not yet named, so an open editor stays open.
    void load(const QJsonObject& root);
    // Moves consecutive children to another parent; with send, one move command per node the
    // server knows, each applied as the server applies it. Without, they move along with the
    // command of the topic that takes them in or lets them go, unless a new topic takes in
    // known ones: those are sent.
    bool move_nodes(const QModelIndex& sourceParent, int sourceRow, int count,
                    const QModelIndex& destinationParent, int destinationRow, bool send);
    // Removes the topic alone, its sub-topics moved out already: those left out for their depth
    // stay, and the server promotes them. removeRows() removes the topics with every level below.
    bool remove_alone(int row, const QModelIndex& parent);
    // How many topics of the server's are left out for their depth.
    int clipped_topics() const { return m_clipped.size() + m_cut_topics; }
    // Whether outdenting the topic, with the siblings after it that it adopts, would bring up
    // sub-topics left out for their depth: only a list could show them.
    bool outdent_reveals_clipped(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int position, int rows, const QModelIndex& parent = {}) override;
    bool removeRows(int position, int count, const QModelIndex& parent = {}) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // `text` is the refused name, or the name of the topic the user removed or moved. `edit`
    // tells the user's edits apart: the refused commands of one edit (a topic removed with its
    // sub-topics) carry the same number.
    void edit_refused(refused_edit what, const QString& text, int edit);
    void clipped_topics_changed();

private slots:
    void on_node_created_remotely(const QString& id, const QString& content,
                                  const QString& parentid, int row);
    void on_node_updated_remotely(const QString& id, const QString& content);
    void on_node_deleted_remotely(const QString& id);
    void on_node_moved_remotely(const QString& id, const QString& dstparentid, int dstrow);
    // The server applied or refused the oldest own command about that node.
    void on_own_command_answered(const QString& id, bool applied);
    // An own command could not be sent: a refusal.
    void on_command_unsent(int seq);
    void on_link_restored();

private:
    // A bare outline with no server: the copy of the server's.
    treemodel();

    // A command this outline sent, kept until the server answers it; or another's notice heard
    // while a list is on its way.
    struct sent_command {
        enum kind { create, rename, remove, move };
        int seq;
        kind what;
        QString id;
        // A creation's or rename's text; for a removal or a move, the topic's name then.
        QString name;
        QString parent;
        int order;
        // For a creation: the topics above its parent when it was sent, nearest first.
        QStringList above = {};
        // Another's notice, or an own command the server answered.
        bool heard = false;
        // Sent by this outline.
        bool own = false;
        // An own command that could not be sent.
        bool unsent = false;
        // A heard removal of a topic the server had until then.
        bool first_removal = false;
        // An own command not answered yet that the copy of the server's holds already: the
        // list it was made from showed it applied. Applied again, a move would make its topic
        // adopt its siblings once more.
        bool in_copy = false;
        // The user's edit it is part of, by the sequence number of its first command, and the
        // name of the topic it acted on; -1: an edit of its own, on its own topic.
        int edit = -1;
        QString acted = {};
    };
    // What became of a notice or command applied as the server applies it.
    enum class outcome { applied, ignored, unknown };
    // Per list request on its way: the sequence number of what comes after it, the generation
    // of the whole copy then (-1: none), and how often the road had come back: with nothing sent
    // between two returns, the sequence number alone does not tell which one it followed.
    struct list_mark {
        int seq;
        int copy;
        int returns;
    };

    treeitem* item(const QModelIndex& index) const;
    QModelIndex index_of(treeitem* node) const;
    // The node with that id below the root; the root itself is never found.
    treeitem* find(const QString& id) const;
    // A node the server knows, the root included: null for new topics and unknown ids.
    treeitem* known(const QString& id) const;
    static bool lies_within(const treeitem* node, const treeitem* ancestor);
    static int depth(const treeitem* node);
    // Levels of the subtree, the node's own included; `clipped` tells whether any of it has
    // sub-topics left out.
    static int height(const treeitem* node, bool* clipped = nullptr);
    // Whether a topic marked as having sub-topics left out sits above the deepest level kept:
    // there is room for them now.
    bool clipped_within_reach() const;

    // Tree changes with their notifications; the index of ids follows them.
    void attach(treeitem* parent, int row, std::unique_ptr<treeitem> node);
    // Moves the node to `row` of the parent, the row counted without the node.
    void relocate(treeitem* node, treeitem* parent, int row);
    // Moves the children from `first` on to the end of the destination's children.
    void relocate_children(treeitem* parent, int first, treeitem* destination);
    void remove_children(treeitem* parent, int position, int count);
    // Removes the node alone: its children take its place.
    void dissolve(treeitem* node);
    void index_subtree(treeitem* node);
    void unindex_subtree(treeitem* node);

    // Server rows count the topics the server knows; the new ones here follow the topic before
    // them. The row before the order-th known child, or the end.
    static int row_for(const treeitem* parent, int order, const treeitem* leaving = nullptr);
    // The number of known siblings before the node, and the last of them.
    static int order_of(const treeitem* node);
    static treeitem* known_before(const treeitem* node);

    bool remove_rows(int position, int count, const QModelIndex& parent, bool with_clipped);
    // A topic the user is removing takes no edits.
    bool being_removed(const treeitem* node) const;

    // Local edits: each command goes out once every topic it names is known to the server.
    void commit(treeitem* node);
    void create_with_ancestors(treeitem* node);
    void send(sent_command command);

    // Notices and own commands applied as the server applies them.
    // The server's rule for moving a known node: never below itself nor below a sibling it
    // adopts, and unless the move indents it into the known topic before it, the node first
    // adopts the siblings after it. Ignored for a move the server refuses; unknown for one
    // that would take topics deeper than kept, or bring up ones left out.
    outcome prepare_move(treeitem* node, treeitem* destination);
    outcome apply_create(const QString& id, const QString& name, const QString& parentId,
                         int order);
    outcome apply_rename(const QString& id, const QString& name);
    outcome apply_delete(const QString& id);
    outcome apply_move(const QString& id, const QString& parentId, int order);
    outcome apply(const sent_command& command);
    // A move a list already shows: applied again, it would make the node adopt its siblings.
    bool already_applied(const sent_command& command) const;
    // A notice of another's edit, applied: the outline is rebuilt from the copy when the
    // notice names what is not known here, or when it changes the outline's shape while own
    // commands that change it too are not answered yet (the server applies those after it).
    void settle(outcome result, bool reshapes);
    void request_reload();
    // The copy of the server's outline follows what the server applied; it is given up when it
    // cannot, until the next list. A list may hold a heard move already (`listed`).
    void follow(const sent_command& applied, bool listed = false);
    // The copy holds the server's whole outline: none of it left out for its depth.
    bool copy_is_whole() const;
    void drop_copy();
    // Shows the copy of the server's outline with the own commands not answered yet applied
    // again after what it holds, as the server will apply them; a reload where there is no copy.
    void rebase();
    QJsonObject to_json(const treeitem* node) const;
    // Whether a notice heard now is one the copy holds already: its list was made after it.
    bool heard_before_copy() const;
    // Keeps what the server applied, in its order, for the lists on their way.
    void hear(const sent_command& notice);
    // Whether a heard move is one the last list read may hold already, while notices older than
    // that list may still come: its topic is under that parent in the list, or in the copy.
    bool may_be_listed(const sent_command& notice) const;
    // Ends the wait for notices older than the last list read once what is heard shows the
    // server sent it after that list: the answer to an own command sent since the list came, or
    // the removal of a topic the list holds.
    void heard_after_list(const sent_command& heard, bool applied);
    // Takes note of the topics the server has, and those it no longer has.
    void confirm_listed(const minutes_outline& outline);
    // A topic left out for its depth, below `parentId`; the node above it, if known, keeps the
    // mark.
    void clip_id(const QString& id, const QString& parentId, treeitem* above);
    // A topic left out moved below `parentId`. The server's move may make it adopt siblings that
    // follow it, and their order is not known here: where those now are is unsure.
    void move_clipped(const QString& id, const QString& parentId);
    // The ids of the topics left out below these topics, at any depth.
    QStringList clipped_under(const QSet<QString>& ids) const;
    // A topic left out is gone: its sub-topics take its place, as deep as it was.
    void unclip(const QString& id);

    // Loading: a whole new tree, or the current one changed into the server's.
    void reset_to(const minutes_outline& outline);
    // The current tree changed into the outline's, own topics the server does not know yet
    // kept; `replayed` go again after it with replay(). `listed`: the outline may hold moves
    // replayed already.
    void reshape_to(const minutes_outline& outline, const std::vector<sent_command>& replayed);
    void replay(const std::vector<sent_command>& replayed, bool listed);
    void on_list_request_ended();
    // Of the notices heard since a list's request and the own commands not answered yet, drops
    // those the list holds already; the number of heard moves it cannot tell about.
    size_t drop_what_the_list_shows(std::vector<sent_command>& replayed,
                                    const minutes_outline& outline) const;
    // Drops the notices every list on its way was requested after.
    void forget_heard();
    // A topic whose creation the server refused goes again where it shows now; one no longer
    // shown, yet not removed by the user, goes below the nearest topic above it that is left.
    void create_again(const sent_command& refused);
    // Whether the text or change of a refused own command is lost: not when a later command
    // still on its way carries it.
    bool lost_by_refusal(const sent_command& refused) const;
    void answer(std::deque<sent_command>::iterator answered, bool applied);
    // Asks for a list once the server applied an own command that brings up topics left out for
    // their depth and none such is on its way any more: one list shows what a run of them did.
    void list_once_revealed();
    // Own commands sent before the road to the server last came back, once a list asked for
    // after that shows what became of them: their answers may have been lost with the road.
    std::vector<sent_command> take_doubtful(const list_mark& listed);
    void create_doubtful_again(const std::vector<sent_command>& doubtful,
                               const QSet<QString>& listed);

    std::shared_ptr<service::meeting_minutes_service> m_service;
    // The server's outline as last listed, with what it applied since: null until a list comes,
    // and while it cannot be followed.
    std::unique_ptr<treemodel> m_server;
    // Counts the copies made: a list asked for while one followed the server is no newer than it.
    int m_copy_generation = 0;
    std::unique_ptr<treeitem> m_root;
    QHash<QString, treeitem*> m_index;
    // Ids of the server's topics left out below the deepest level kept, each with the id of the
    // topic above it: empty where a move among them left that unsure.
    QHash<QString, QString> m_clipped;
    // Topics left out that the last list came without: too deep for the JSON reader.
    int m_cut_topics = 0;
    // Own commands not answered yet, in the order sent.
    std::deque<sent_command> m_sent;
    // Per topic whose creation the server refused: how often in a row.
    QHash<QString, int> m_create_refusals;
    // Topics whose creation was given up, the user told.
    QSet<QString> m_given_up;
    // Ids of topics the server has had: listed, or their creation heard. Ids are never reused.
    QSet<QString> m_confirmed;
    // Ids of topics the server may have removed: removals sent or heard, topics a list lacks.
    QSet<QString> m_removed;
    // The list asked for when the host link came back is on its way: removals heard meanwhile
    // may repeat ones missed.
    bool m_restored_list_travels = false;
    // After a list read without a copy to weigh it against, notices the server sent before it
    // made the list may still come, until something heard is known to come after it: the answer
    // to an own command sent since the list came, or the removal of a topic it holds.
    struct unsure_list {
        // The sequence number of the first own command sent after it; -1: no such list.
        int seq = -1;
        // Per topic it holds, the id of the topic above it as it holds it.
        QHash<QString, QString> parents;
    } m_unsure_list;
    // Others' notices heard since the oldest list request on its way left.
    std::deque<sent_command> m_heard;
    int m_next_seq = 0;
    // The sequence number of what was sent after the road to the server last came back.
    int m_restored_seq = 0;
    // The sequence number of the last own command that could not leave.
    int m_last_unsent_seq = -1;
    // The server applied an own command that brings up topics left out, and no list asked for
    // since shows them.
    bool m_revealed = false;
    // By sequence number, the own commands not answered yet that leave room for topics left out
    // for their depth, or bring them up, and own moves a list may or may not hold: only a list
    // made after the server applied them shows those topics, or where they are.
    QSet<int> m_revealing;
    // How often the road to the server came back.
    int m_returns = 0;
    // The list requests on their way, oldest first.
    std::deque<list_mark> m_list_marks;
    // The rows the user is removing, while they go.
    struct rows {
        treeitem* parent = nullptr;
        int first = 0;
        int count = 0;
    } m_removing;
};

}  // namespace mardusk::velorin::model
