// The graph as the program packs it into the page: typed arrays in base64 inside an inert
// JSON element (see view/page/PagePayload.h for the fields).

const bytesOf = (base64) => {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return bytes;
};

export const readPayload = (element) => {
  const data = JSON.parse(element.textContent);
  const groups = (field) => (data[field] ? new Int32Array(bytesOf(data[field]).buffer) : null);
  const communities = groups('communities');
  return {
    id: data.id,
    positions: new Float32Array(bytesOf(data.positions).buffer),
    kinds: bytesOf(data.kinds),
    communities,
    ratingCommunities: groups('ratingCommunities'),
    communityGroups: data.communityGroups ?? null,
    ratingCommunityGroups: data.ratingCommunityGroups ?? null,
    labels: data.labels,
    ids: data.ids ?? null,
    names: data.names,
    palette: data.palette,
    userItemHiddenAbove: data.userItemHiddenAbove,
    edgeKinds: data.edgeKinds,
    edgeLooks: data.edgeLooks,
    edgeCounts: data.edgeCounts,
    ends: new Uint32Array(bytesOf(data.ends).buffer),
    weights: new Float32Array(bytesOf(data.weights).buffer),
    leftOutEdges: data.leftOutEdges,
    degrees: data.degrees ? new Uint32Array(bytesOf(data.degrees).buffer) : null,
    userItemEdges: data.userItemEdges ?? null,
    userItemPerNode: data.userItemPerNode ?? null,
    userItemLinks: data.userItemLinks ? new Uint32Array(bytesOf(data.userItemLinks).buffer) : null,
  };
};
