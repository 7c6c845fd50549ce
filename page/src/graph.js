// The graph the page shows: nodes, drawn edges grouped by kind, and who touches whom.

export const USER = 0;
export const ITEM = 1;

export const kindName = (kind) => (kind === USER ? 'user' : kind === ITEM ? 'item' : 'node');

export class Graph {
  constructor(payload) {
    const { positions, kinds, communities, labels, edgeCounts, ends, weights } = payload;
    this.id = payload.id;
    this.leftOutEdges = payload.leftOutEdges;
    this.palette = payload.palette;
    this.userItemHiddenAbove = payload.userItemHiddenAbove;
    // The kinds of edge in the order of the arrays, similarity edges first, each by rising weight:
    // { key, name (the panel's), colour (when nodes are coloured by kind), similarity }.
    const looks = payload.edgeLooks;
    this.edgeKinds = payload.edgeKinds.map((key, k) => ({
      key, name: looks.names[k], colour: looks.colours[k], similarity: key.startsWith('among-'),
    }));
    // How the edges are drawn: the kinds' keys from the bottom up, how many similarity edges of
    // a kind are drawn wide at most, and their fading (fade(k, count): the opacity of each of
    // count edges of kind k).
    this.drawOrder = looks.drawOrder;
    this.wideEdgesUpTo = looks.wideEdgesUpTo;
    this.fade = (k, count) => {
      const [least, most] = this.edgeKinds[k].similarity ? looks.similarityFade : looks.otherFade;
      return Math.min(most, Math.max(least, looks.fadeScale / Math.sqrt(count)));
    };
    this.userItem = payload.edgeKinds.indexOf('user-item');
    // When the page carries only some of the user-item edges: how many there are, how many of
    // each node's it carries at most, and each node's count.
    this.userItemEdges = payload.userItemEdges ?? null;
    this.userItemPerNode = payload.userItemPerNode;
    this.allUserItemLinks = payload.userItemLinks;
    this.nodeCount = labels.length;
    this.positions = positions;
    this.kinds = kinds;
    this.communities = communities;
    this.ratingCommunities = payload.ratingCommunities ?? null;
    // How each grouping numbers its groups (view/page/PagePayload.h): users' from 1, items' after.
    this.groupNumbers = {
      groups: payload.communityGroups ?? null, ratings: payload.ratingCommunityGroups ?? null,
    };
    this.labels = labels;
    // The nodes' data references where the document gives them (orbitrelle --lists gives a node
    // labelled by a label file its id there), else null.
    this.ids = payload.ids ?? null;
    // The node names in the payload's runs: a name, or [prefix, first, count] for count names
    // counting up from prefix + first; nameStarts[i] is the first node of run i.
    this.nameRuns = payload.names;
    this.nameStarts = new Uint32Array(this.nameRuns.length);
    let named = 0;
    this.nameRuns.forEach((run, i) => {
      this.nameStarts[i] = named;
      named += typeof run === 'string' ? 1 : run[2];
    });
    this.ends = ends;
    this.weights = weights;
    this.edgeCount = ends.length / 2;
    // Edges of kind k are [kindStart[k], kindStart[k + 1]).
    this.kindStart = [0];
    for (const count of edgeCounts) this.kindStart.push(this.kindStart.at(-1) + count);
    // The similarity edges are [0, similarityEnd).
    this.similarityEnd = this.kindStart[this.edgeKinds.findIndex((kind) => !kind.similarity)] ?? this.edgeCount;

    // Every drawn edge at both of its ends, in edge order, so that each node's list holds
    // its similarity edges by rising weight.
    const n = this.nodeCount;
    const degree = new Uint32Array(n);
    for (let i = 0; i < ends.length; i += 1) degree[ends[i]] += 1;
    const offsets = new Uint32Array(n + 1);
    for (let v = 0; v < n; v += 1) offsets[v + 1] = offsets[v] + degree[v];
    const fill = offsets.slice(0, n);
    const incident = new Uint32Array(ends.length);
    for (let e = 0; e < this.edgeCount; e += 1) {
      incident[fill[ends[2 * e]]++] = e;
      if (ends[2 * e] !== ends[2 * e + 1]) incident[fill[ends[2 * e + 1]]++] = e;
    }
    this.degree = degree;
    // Every edge at a node in the document, those the page leaves out too.
    this.totalDegree = payload.degrees ?? degree;
    this.offsets = offsets;
    this.incident = incident;
    this.offsetsEnd = fill;

    let low = Infinity;
    let high = -Infinity;
    for (const w of weights) {
      if (Number.isFinite(w)) {
        low = Math.min(low, w);
        high = Math.max(high, w);
      }
    }
    this.weightRange = low <= high ? [low, high] : null;

    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    for (let v = 0; v < n; v += 1) {
      const x = positions[2 * v];
      const y = positions[2 * v + 1];
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x);
      minY = Math.min(minY, y);
      maxY = Math.max(maxY, y);
    }
    this.bounds = n ? { minX, minY, maxX, maxY } : { minX: 0, minY: 0, maxX: 1, maxY: 1 };
  }

  kindOfEdge(e) {
    let k = 0;
    while (e >= this.kindStart[k + 1]) k += 1;
    return k;
  }

  // The node's id in the data it was made from: its data reference where the document gives
  // one, else its label, which the programs label a node with where no label file does.
  idOf(v) {
    return this.ids?.[v] ?? this.labels[v];
  }

  // The node's name in the document, which identifies it where labels may repeat.
  nameOf(v) {
    let low = 0;
    let high = this.nameStarts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if (this.nameStarts[middle] <= v) low = middle;
      else high = middle - 1;
    }
    const run = this.nameRuns[low];
    return typeof run === 'string' ? run : `${run[0]}${run[1] + (v - this.nameStarts[low])}`;
  }

  otherEnd(e, v) {
    return this.ends[2 * e] === v ? this.ends[2 * e + 1] : this.ends[2 * e];
  }

  // The first edge of a similarity kind whose weight is at least `value`.
  firstAtLeast(kind, value) {
    let low = this.kindStart[kind];
    let high = this.kindStart[kind + 1];
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.weights[middle] < value) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  // Calls visit(edge, otherEnd) for each drawn edge at v.
  forEachIncident(v, visit) {
    for (let i = this.offsets[v]; i < this.offsetsEnd[v]; i += 1) {
      const e = this.incident[i];
      visit(e, this.otherEnd(e, v));
    }
  }

  // Its similarity edges, the most similar first: [{ node, weight }].
  similarNeighbours(v) {
    const list = [];
    this.forEachIncident(v, (e, other) => {
      if (e < this.similarityEnd) list.push({ node: other, weight: this.weights[e] });
    });
    return list.sort((a, b) => b.weight - a.weight);
  }

  // Its user-item edges, those the page does not carry too.
  userItemLinks(v) {
    if (this.allUserItemLinks) return this.allUserItemLinks[v];
    let count = 0;
    this.forEachIncident(v, (e) => {
      if (e >= this.kindStart[this.userItem] && e < this.kindStart[this.userItem + 1]) count += 1;
    });
    return count;
  }

  // The number of the group of the mode a node is in, as the legend and the pictures give it,
  // or null for none.
  groupNumber(mode, v) {
    const group = this.groupsOf(mode)?.[v] ?? -1;
    return this.kinds[v] <= ITEM && group >= 0 ? group : null;
  }

  // The number of edges of kind k.
  kindSize(k) {
    return this.kindStart[k + 1] - this.kindStart[k];
  }

  // Per node kind (users, items), the size of each group, the group's number as the index.
  // The groups a colour mode shows: 'groups' those of the similarity edges, 'ratings' those of
  // the user-item edges; null for 'kinds' or when the payload has none.
  groupsOf(mode) {
    if (mode === 'groups') return this.communities;
    if (mode === 'ratings') return this.ratingCommunities;
    return null;
  }

  // The number of the first group of a kind in the mode, and how many of its groups, from the
  // largest, take a colour of their own.
  firstGroup(mode, kind) {
    const numbers = this.groupNumbers[mode];
    return kind === ITEM && numbers ? numbers.count[0] + 1 : 1;
  }

  colouredGroups(mode, kind) {
    const numbers = this.groupNumbers[mode];
    return numbers ? numbers.coloured[kind] : Infinity;
  }

  // Per node kind (users, items) of the mode's groups: the size of each group, its place among
  // the kind's groups (its number less the kind's first) as the index, and how many nodes are
  // in none; null without groups.
  groupCounts(mode) {
    const groups = this.groupsOf(mode);
    if (!groups) return null;
    const sizes = [[], []];
    const none = [0, 0];
    const first = [USER, ITEM].map((kind) => this.firstGroup(mode, kind));
    for (let v = 0; v < this.nodeCount; v += 1) {
      const kind = this.kinds[v];
      const group = groups[v];
      if (kind > ITEM) continue;
      if (group < 0) {
        none[kind] += 1;
        continue;
      }
      const list = sizes[kind];
      const rank = group - first[kind];
      while (list.length <= rank) list.push(0);
      list[rank] += 1;
    }
    return { sizes, none };
  }

  // The nodes of one kind in one group of the mode.
  membersOf(mode, kind, group) {
    const groups = this.groupsOf(mode);
    const members = [];
    for (let v = 0; v < this.nodeCount; v += 1) {
      if (this.kinds[v] === kind && groups[v] === group) members.push(v);
    }
    return members;
  }
}
