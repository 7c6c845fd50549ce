// The side panel: edge toggles and the similarity slider, the colour legend, the details of
// the chosen node and the search box. Every label goes in as text, never as markup.

import { edgeColour, groupColour, kindColour } from './colours.js';
import { ITEM, USER, kindName } from './graph.js';

export const formatCount = (n) => n.toLocaleString('en-US');

// A similarity as the document writes it: 0.63, not 0.6299999952316284.
export const formatWeight = (w) => (Number.isFinite(w) ? String(Number(w.toPrecision(6))) : '–');

export const plural = (n, one, many) => `${formatCount(n)} ${n === 1 ? one : many}`;

// A label as the panel and the tooltip show it at first: a label of thousands of characters
// would push everything else out of reach.
export const SHORT_LABEL = 200;
export const shortLabel = (label) => {
  const characters = Array.from(label);
  return characters.length <= SHORT_LABEL ? label : `${characters.slice(0, SHORT_LABEL).join('')}…`;
};

const element = (tag, properties = {}, children = []) => {
  const e = document.createElement(tag);
  for (const [key, value] of Object.entries(properties)) {
    if (key === 'dataset') Object.assign(e.dataset, value);
    else if (key === 'style') Object.assign(e.style, value);
    else e[key] = value;
  }
  e.append(...children);
  return e;
};

const dot = (colour, kind) =>
  element('span', { className: kind === ITEM ? 'dot item' : 'dot', style: { background: colour } });

const byId = (id) => document.getElementById(id);

// The edge kinds present, each with a checkbox; onChange(kind, shown).
export const buildEdgeToggles = (graph, shown, onChange) => {
  const list = byId('edge-kinds');
  const counts = [];
  graph.edgeKinds.forEach((kind, k) => {
    const total = graph.kindStart[k + 1] - graph.kindStart[k];
    if (total === 0) return;
    const box = element('input', { type: 'checkbox', checked: shown[k], id: `show-${kind.key}` });
    box.addEventListener('change', () => onChange(k, box.checked));
    const count = element('span', { className: 'count' });
    counts[k] = { element: count, total };
    list.append(element('li', {}, [element('label', {}, [
      box, element('span', { className: 'swatch', style: { borderTopColor: edgeColour(kind) } }),
      kind.name, count,
    ])]));
  });
  const notes = graph.edgeCount === 0 ? ['No edges to draw.'] : [];
  const userItem = graph.userItem;
  if (userItem >= 0 && !shown[userItem] && graph.kindSize(userItem) > 0) {
    notes.push(`User-item edges start hidden: there are more than ${formatCount(graph.userItemHiddenAbove)} of them.`);
  }
  if (graph.userItemEdges !== null) {
    notes.push(`This page carries ${formatCount(graph.kindSize(userItem))} of the ` +
      `${formatCount(graph.userItemEdges)} user-item edges: at most ${formatCount(graph.userItemPerNode)} ` +
      "of each user's and each item's, the same ones every time; a node's details count all of its own.");
  }
  if (graph.leftOutEdges > 0) {
    notes.push(`${plural(graph.leftOutEdges, 'weaker similarity edge was', 'weaker similarity edges were')} ` +
      'left out of this page to keep it light; orbitrelle-view --all-edges keeps them.');
  }
  byId('edge-note').textContent = notes.join(' ');
  byId('edge-note').hidden = notes.length === 0;
  // Shows how many edges of each kind the slider leaves.
  return (starts) => {
    counts.forEach((entry, k) => {
      if (!entry) return;
      const left = graph.kindStart[k + 1] - starts[k];
      entry.element.textContent = left === entry.total
        ? formatCount(entry.total) : `${formatCount(left)} of ${formatCount(entry.total)}`;
    });
  };
};

// The similarity slider over the weights present; onChange(value).
export const buildSlider = (graph, onChange) => {
  const control = byId('similarity-control');
  if (!graph.weightRange) {
    control.hidden = true;
    return;
  }
  const [low, high] = graph.weightRange;
  const slider = byId('similarity');
  const output = byId('similarity-value');
  // A decimal step on decimal bounds, so that a similarity as the document writes it, such as
  // 0.75, is a value the slider can take.
  const step = high > low ? 10 ** Math.floor(Math.log10((high - low) / 100)) : 1;
  const digits = Math.max(0, -Math.log10(step));
  slider.min = (Math.floor(low / step) * step).toFixed(digits);
  slider.max = (Math.ceil(high / step) * step).toFixed(digits);
  slider.step = String(step);
  slider.value = slider.min;
  output.textContent = formatWeight(Number(slider.min));
  slider.addEventListener('input', () => {
    const value = Number(slider.value);
    output.textContent = formatWeight(value);
    onChange(value <= Number(slider.min) ? -Infinity : value);
  });
};

// The colour modes, when there are groups, and the legend of the mode shown. onChange(mode);
// onGroup(kind, group) for a click on a group of the legend, onGroup(-1, -1) for a second
// click on it, which shows every node again. Returns choose(mode, kind, group), which shows
// that group alone as a click on it in the legend of that mode does (the details' links),
// switching the colours to that mode.
export const buildColours = (graph, mode, onChange, onGroup) => {
  const modes = byId('colour-modes');
  modes.hidden = !graph.communities && !graph.ratingCommunities;
  let current = mode;
  // The group shown alone, as "kind group", or null.
  let chosen = null;
  const legend = () => showLegend(graph, current, chosen, (kind, group) => {
    const key = `${kind} ${group}`;
    chosen = chosen === key ? null : key;
    markChosen(chosen);
    onGroup(chosen ? kind : -1, chosen ? group : -1);
  });
  const setMode = (value) => {
    current = value;
    chosen = null;
    onGroup(-1, -1);
    legend();
    onChange(current);
  };
  const radios = [...modes.querySelectorAll('input')];
  for (const radio of radios) {
    radio.checked = radio.value === mode;
    radio.closest('label').hidden = radio.value !== 'kinds' && !graph.groupsOf(radio.value);
    radio.addEventListener('change', () => {
      if (radio.checked) setMode(radio.value);
    });
  }
  legend();
  return (groupMode, kind, group) => {
    if (groupMode !== current) {
      for (const radio of radios) radio.checked = radio.value === groupMode;
      setMode(groupMode);
    }
    chosen = `${kind} ${group}`;
    markChosen(chosen);
    onGroup(kind, group);
  };
};

const markChosen = (key) => {
  for (const button of byId('legend').querySelectorAll('button.group')) {
    button.classList.toggle('chosen', `${button.dataset.kind} ${button.dataset.group}` === key);
  }
};

// A group the legend lists on a line of its own holds at least this share of its kind's nodes
// (or has a colour of its own); the others share one line.
const LISTED_SHARE = 0.01;

const showLegend = (graph, mode, chosen, onClick) => {
  const legend = byId('legend');
  legend.replaceChildren();
  const kindCounts = [0, 0, 0];
  for (const kind of graph.kinds) kindCounts[Math.min(kind, 2)] += 1;
  const counts = graph.groupCounts(mode);
  const note = byId('legend-note');
  const size = 'A node\'s size grows with the edges it shows.';
  if (!counts) {
    ['users', 'items', 'other nodes'].forEach((name, kind) => {
      if (kindCounts[kind] === 0) return;
      legend.append(element('li', {}, [dot(kindColour(graph, kind), kind), name,
        element('span', { className: 'count' }, [formatCount(kindCounts[kind])])]));
    });
    note.textContent = size;
    return;
  }
  [USER, ITEM].forEach((kind) => {
    const groups = counts.sizes[kind];
    if (kindCounts[kind] === 0) return;
    const noun = kind === USER ? ['user', 'users'] : ['item', 'items'];
    legend.append(element('li', { className: 'head' }, [mode === 'ratings'
      ? `${plural(groups.length, 'group', 'groups')} of ${noun[1]} by ratings`
      : `${plural(groups.length, 'group', 'groups')} of similar ${noun[1]}`]));
    // The groups with a colour of their own and any other of 1 % or more, by their numbers
    // (the largest first); the smaller ones together.
    const first = graph.firstGroup(mode, kind);
    let shown = Math.min(groups.length, graph.palette.groups[kind].length,
      graph.colouredGroups(mode, kind));
    while (shown < groups.length && groups[shown] >= LISTED_SHARE * kindCounts[kind]) shown += 1;
    for (let g = 0; g < shown; g += 1) {
      // A click shows the group alone, with its edges; a second click shows all again.
      const number = first + g;
      const button = element('button', {
        type: 'button', className: chosen === `${kind} ${number}` ? 'group chosen' : 'group',
        dataset: { kind, group: number },
      }, [dot(groupColour(graph, mode, kind, number), kind), `group ${number}`,
        element('span', { className: 'count' }, [plural(groups[g], ...noun)])]);
      button.addEventListener('click', () => onClick(kind, number));
      legend.append(element('li', {}, [button]));
    }
    if (groups.length > shown) {
      const rest = groups.slice(shown).reduce((a, b) => a + b, 0);
      legend.append(element('li', { className: 'smaller' }, [dot(groupColour(graph, mode, kind, first + shown), kind),
        `${plural(groups.length - shown, 'smaller group', 'smaller groups')}, each under 1 %`,
        element('span', { className: 'count' }, [plural(rest, ...noun)])]));
    }
    if (counts.none[kind] > 0) {
      legend.append(element('li', { className: 'none' }, [dot(groupColour(graph, mode, kind, -1), kind),
        'in no group', element('span', { className: 'count' }, [plural(counts.none[kind], ...noun)])]));
    }
  });
  note.textContent = `${size} A node in no group has ${mode === 'ratings' ? 'no rating' : 'no similarity edge'}: ` +
    'it stands beside the nodes it links to, or in rows under the drawing when it links to none. ' +
    "A click on a group, here or in a node's details, shows it alone.";
};

// The details of node v, or none for -1; onPick(node) for a click on a neighbour,
// onGroup(mode, kind, group) for a click on one of its groups.
export const showDetails = (graph, v, onPick, onGroup) => {
  const details = byId('details');
  details.hidden = v < 0;
  if (v < 0) return;
  const kind = graph.kinds[v];
  const label = graph.labels[v];
  const short = shortLabel(label);
  const whole = byId('details-whole');
  byId('details-label').textContent = short;
  // The node's name in the document, to find it there or in an exported selection.
  byId('details-id').textContent = graph.nameOf(v);
  whole.hidden = short === label;
  whole.textContent = 'Show the whole label';
  whole.onclick = () => {
    const showing = byId('details-label').textContent === label;
    byId('details-label').textContent = showing ? short : label;
    whole.textContent = showing ? 'Show the whole label' : 'Show less';
  };
  const facts = [kindName(kind), `degree ${formatCount(graph.totalDegree[v])}`];
  if (kind === USER || kind === ITEM) {
    facts.push(`linked to ${plural(graph.userItemLinks(v), kind === USER ? 'item' : 'user',
      kind === USER ? 'items' : 'users')}`);
  }
  // Its groups, each a link that shows the group alone.
  const links = [['groups', 'group'], ['ratings', 'rating group']].flatMap(([mode, name]) => {
    const number = graph.groupNumber(mode, v);
    if (number === null) return [];
    const link = element('button', { type: 'button', className: 'link', dataset: { mode } }, [`${name} ${number}`]);
    link.addEventListener('click', () => onGroup(mode, kind, number));
    return [' · ', link];
  });
  byId('details-facts').replaceChildren(facts.join(' · '), ...links);
  const similar = graph.similarNeighbours(v);
  byId('details-similar-head').textContent = similar.length
    ? `Similar ${kind === ITEM ? 'items' : 'users'} (${formatCount(similar.length)})`
    : 'No similar neighbours';
  byId('details-similar').replaceChildren(...similar.map(({ node, weight }) => {
    const button = element('button', { type: 'button' }, [
      element('span', { className: 'label' }, [graph.labels[node]]),
      element('span', { className: 'value' }, [formatWeight(weight)])]);
    button.addEventListener('click', () => onPick(node));
    return element('li', {}, [button]);
  }));
};

// Search by label: exact labels first (ignoring case), then labels that start with the text,
// then labels that hold it. onPick(node) centres on it.
export const buildSearch = (graph, onPick) => {
  const box = byId('search-box');
  const list = byId('suggestions');
  const status = byId('search-status');
  let lower = null;
  let matches = [];
  let current = 0;
  const find = (text) => {
    lower ??= graph.labels.map((label) => label.toLowerCase());
    const exact = [];
    const starts = [];
    const holds = [];
    for (let v = 0; v < lower.length; v += 1) {
      const label = lower[v];
      if (label === text) exact.push(v);
      else if (label.startsWith(text)) starts.push(v);
      else if (holds.length < 50 && label.includes(text)) holds.push(v);
    }
    return [...exact, ...starts, ...holds].slice(0, 8);
  };
  const render = () => {
    list.replaceChildren(...matches.map((v, i) => {
      const button = element('button', { type: 'button', className: i === current ? 'current' : '' }, [
        element('span', { className: 'label' }, [graph.labels[v]]),
        // Kind and name tell apart nodes of one label.
        element('span', { className: 'kind' }, [`${kindName(graph.kinds[v])} ${graph.nameOf(v)}`])]);
      button.addEventListener('pointerdown', (event) => event.preventDefault());
      button.addEventListener('click', () => pick(v));
      return element('li', { role: 'option' }, [button]);
    }));
    list.hidden = matches.length === 0;
  };
  const pick = (v) => {
    matches = [];
    render();
    status.textContent = '';
    onPick(v);
  };
  box.addEventListener('input', () => {
    const text = box.value.trim().toLowerCase();
    matches = text ? find(text) : [];
    current = 0;
    status.textContent = text && matches.length === 0 ? `No node's label holds “${box.value.trim()}”.` : '';
    render();
  });
  box.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if (matches.length === 0) return;
      event.preventDefault();
      current = (current + (event.key === 'ArrowDown' ? 1 : matches.length - 1)) % matches.length;
      render();
    } else if (event.key === 'Escape' && matches.length) {
      // The first Escape closes the suggestions, the next one the details.
      event.stopPropagation();
      matches = [];
      render();
    }
  });
  box.addEventListener('blur', () => {
    matches = [];
    render();
  });
  byId('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = box.value.trim().toLowerCase();
    if (!text) return;
    const found = matches.length ? matches[current] : find(text)[0];
    if (found === undefined) {
      status.textContent = `No node's label holds “${box.value.trim()}”.`;
      return;
    }
    pick(found);
  });
};

// The selection's panel: its size, its groups, the nodes most of it links to; hidden when empty.
export const showSelection = (graph, nodes, summary, mode) => {
  const section = byId('selection');
  section.hidden = nodes.length === 0;
  if (nodes.length === 0) return;
  const parts = [plural(nodes.length, 'node', 'nodes')];
  if (summary.users) parts.push(plural(summary.users, 'user', 'users'));
  if (summary.items) parts.push(plural(summary.items, 'item', 'items'));
  byId('selection-facts').textContent = parts.join(' · ');
  byId('selection-groups').replaceChildren(...summary.groups.slice(0, 6).map(({ kind, group, count }) =>
    element('li', {}, [dot(groupColour(graph, mode, kind, group), kind),
      `${kind === USER ? 'user' : 'item'} group ${group}`,
      element('span', { className: 'count' }, [formatCount(count)])])));
  byId('selection-shared-head').textContent = summary.shared.length
    ? 'Most shared' : 'No user-item edges at the selection';
  byId('selection-shared').replaceChildren(...summary.shared.map(({ node, count }) =>
    element('li', {}, [element('span', { className: 'label' }, [shortLabel(graph.labels[node])]),
      element('span', { className: 'count' }, [`by ${formatCount(count)}`])])));
};
