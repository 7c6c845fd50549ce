'use strict';
// Pan, zoom, hover highlight and search over the graph drawn inline above; it needs nothing else.
(() => {
  const svg = document.querySelector('#stage > svg');
  const viewport = svg.querySelector('g.viewport');
  const nodes = Array.from(svg.querySelectorAll('g.node'));
  const edges = Array.from(svg.querySelectorAll('line.edge'));
  const status = document.getElementById('status');
  const box = document.getElementById('search-box');
  const indexOf = (node) => Number(node.id.slice('node-'.length));

  // For each node, its drawn edges with the node at their other end.
  const incident = nodes.map(() => []);
  for (const edge of edges) {
    const source = Number(edge.dataset.source);
    const target = Number(edge.dataset.target);
    incident[source].push({ other: target, edge });
    if (source !== target) incident[target].push({ other: source, edge });
  }

  let view = { x: 0, y: 0, k: 1 };
  const apply = () => {
    viewport.setAttribute('transform', `translate(${view.x} ${view.y}) scale(${view.k})`);
  };
  // A point on the screen in the coordinates of the SVG's view box.
  const toSvg = (clientX, clientY) =>
    new DOMPoint(clientX, clientY).matrixTransform(svg.getScreenCTM().inverse());
  const centre = () => {
    const box = svg.viewBox.baseVal;
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const zoomAt = (point, factor) => {
    const k = Math.min(80, Math.max(0.1, view.k * factor));
    const f = k / view.k;
    view = { x: point.x - (point.x - view.x) * f, y: point.y - (point.y - view.y) * f, k };
    apply();
  };

  svg.addEventListener('wheel', (event) => {
    event.preventDefault();
    zoomAt(toSvg(event.clientX, event.clientY), Math.exp(-event.deltaY * 0.002));
  }, { passive: false });

  let last = null;
  svg.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    last = toSvg(event.clientX, event.clientY);
    svg.setPointerCapture(event.pointerId);
    svg.classList.add('panning');
  });
  svg.addEventListener('pointermove', (event) => {
    if (!last) return;
    const point = toSvg(event.clientX, event.clientY);
    view = { x: view.x + point.x - last.x, y: view.y + point.y - last.y, k: view.k };
    last = point;
    apply();
  });
  const endPan = () => {
    last = null;
    svg.classList.remove('panning');
  };
  svg.addEventListener('pointerup', endPan);
  svg.addEventListener('pointercancel', endPan);

  // Hover: the node, its neighbours and the edges between them stand out, the rest fades.
  let lit = null;
  const clearHighlight = () => {
    if (!lit) return;
    for (const element of lit) element.classList.remove('focus', 'neighbour', 'active');
    svg.classList.remove('highlighting');
    lit = null;
    status.textContent = '';
  };
  const highlightNode = (node) => {
    clearHighlight();
    const around = incident[indexOf(node)];
    lit = [node];
    node.classList.add('focus');
    for (const { other, edge } of around) {
      nodes[other].classList.add('neighbour');
      edge.classList.add('active');
      lit.push(nodes[other], edge);
    }
    svg.classList.add('highlighting');
    const names = around.slice(0, 12).map(({ other, edge }) =>
      nodes[other].dataset.label + (edge.dataset.label ? ` (${edge.dataset.label})` : ''));
    const more = around.length > names.length ? ', …' : '';
    const kind = node.classList.contains('user') ? 'user'
      : node.classList.contains('item') ? 'item' : 'node';
    status.textContent = `${node.dataset.label}: ${kind}, ${around.length} neighbour` +
      `${around.length === 1 ? '' : 's'}${names.length ? ': ' + names.join(', ') + more : ''}`;
  };
  const highlightEdge = (edge) => {
    clearHighlight();
    const ends = [nodes[Number(edge.dataset.source)], nodes[Number(edge.dataset.target)]];
    lit = [edge, ...ends];
    edge.classList.add('active');
    for (const end of ends) end.classList.add('neighbour');
    svg.classList.add('highlighting');
    status.textContent = edge.querySelector('title').textContent;
  };
  svg.addEventListener('pointerover', (event) => {
    if (last) return;
    const node = event.target.closest('g.node');
    const edge = event.target.closest('line.edge');
    if (node) {
      if (!node.classList.contains('focus')) highlightNode(node);
    } else if (edge) {
      highlightEdge(edge);
    } else {
      clearHighlight();
    }
  });
  svg.addEventListener('pointerleave', clearHighlight);

  // Search: exact labels first (ignoring case), then labels that start with the text, then
  // labels that hold it; pressing Enter again goes on to the next match.
  const labels = document.getElementById('labels');
  for (const label of [...new Set(nodes.map((node) => node.dataset.label))].sort()) {
    labels.append(new Option(label));
  }
  let query = null;
  let matches = [];
  let at = -1;
  let found = null;
  const findAll = (text) => {
    const exact = [];
    const starts = [];
    const holds = [];
    for (const node of nodes) {
      const label = node.dataset.label.toLowerCase();
      if (label === text) exact.push(node);
      else if (label.startsWith(text)) starts.push(node);
      else if (label.includes(text)) holds.push(node);
    }
    return [...exact, ...starts, ...holds];
  };
  const show = (node) => {
    if (found) found.classList.remove('found');
    found = node;
    node.classList.add('found');
    const ellipse = node.querySelector('ellipse');
    const k = Math.max(view.k, 2);
    const middle = centre();
    view = {
      x: middle.x - ellipse.cx.baseVal.value * k,
      y: middle.y - ellipse.cy.baseVal.value * k,
      k,
    };
    apply();
    highlightNode(node);
  };
  document.getElementById('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = box.value.trim().toLowerCase();
    if (!text) return;
    if (text !== query) {
      query = text;
      matches = findAll(text);
      at = -1;
    }
    if (matches.length === 0) {
      clearHighlight();
      status.textContent = `No node's label holds “${box.value.trim()}”.`;
      return;
    }
    at = (at + 1) % matches.length;
    show(matches[at]);
    if (matches.length > 1) status.textContent = `${at + 1} of ${matches.length}: ${status.textContent}`;
  });

  document.getElementById('zoom-in').addEventListener('click', () => zoomAt(centre(), 1.5));
  document.getElementById('zoom-out').addEventListener('click', () => zoomAt(centre(), 1 / 1.5));
  document.getElementById('fit').addEventListener('click', () => {
    view = { x: 0, y: 0, k: 1 };
    apply();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    if (found) found.classList.remove('found');
    found = null;
    clearHighlight();
  });
})();
