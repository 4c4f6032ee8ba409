// The lit canopy in 3-D: builds the faces from the page's typed arrays, coloured as
// lumvera-run chose, and lets the reader turn, zoom, pan, point at a leaf and cut the
// canopy at a height. Renders only when something changed.

performance.mark('lumvera-script-start');
const $ = (id) => document.getElementById(id);
const data = JSON.parse($('lumvera-scene').textContent);
// The rows are many and needed only once the reader points at a leaf.
let rows = null;
const organRow = (organ) => (rows ??= JSON.parse($('lumvera-rows').textContent))[organ];
performance.mark('lumvera-data-read');

function problem(text) {
  const p = $('problem');
  p.textContent = text;
  p.hidden = false;
  document.documentElement.dataset.lumveraProblem = text;
}

// three.js travels in the page as text; module URLs of their own let the orbit controls
// import it by the name 'three' without any server.
function moduleUrl(text) {
  return URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
}
const threeUrl = moduleUrl($('three-module').textContent);
const THREE = await import(threeUrl);
const controlsText = $('three-orbit-controls').textContent.replace(/from\s*['"]three['"]/g, `from '${threeUrl}'`);
const { OrbitControls } = await import(moduleUrl(controlsText));
// Marks for a bench that asks where the opening time goes.
performance.mark('lumvera-three-loaded');

function bytes(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i);
  return out;
}
const array = (name) => bytes($('lumvera-' + name).textContent);
// Views of exactly the decoded bytes: a decoder may leave its buffer longer.
const floats = (name) => { const b = array(name); return new Float32Array(b.buffer, b.byteOffset, b.byteLength / 4); };
const counts = (name) => { const b = array(name); return new Uint32Array(b.buffer, b.byteOffset, b.byteLength / 4); };

// Faces given as corner lists become triangle fans (for drawing and picking) and their
// outlines (for the edges the SVG draws).
function buildFaces(corners, cornerCounts, colourOf) {
  let triangles = 0;
  for (const n of cornerCounts) triangles += Math.max(0, n - 2);
  const positions = new Float32Array(triangles * 9);
  const colours = new Uint8Array(triangles * 9);
  const triangleFace = new Uint32Array(triangles);
  const edges = new Float32Array(corners.length * 2);
  let t = 0, e = 0, first = 0, edgeLength = 0;
  const put = (array, at, corner) => {
    array[at] = corners[corner * 3]; array[at + 1] = corners[corner * 3 + 1]; array[at + 2] = corners[corner * 3 + 2];
  };
  for (let f = 0; f < cornerCounts.length; ++f) {
    const n = cornerCounts[f];
    const rgb = colourOf(f, first, n);
    for (let k = 1; k + 1 < n; ++k, ++t) {
      put(positions, t * 9, first); put(positions, t * 9 + 3, first + k); put(positions, t * 9 + 6, first + k + 1);
      for (let v = t * 9; v < t * 9 + 9; v += 3) {
        colours[v] = rgb[0]; colours[v + 1] = rgb[1]; colours[v + 2] = rgb[2];
      }
      triangleFace[t] = f;
    }
    for (let k = 0; k < n; ++k, e += 6) {
      put(edges, e, first + k);
      put(edges, e + 3, first + (k + 1) % n);
      const dx = edges[e] - edges[e + 3], dy = edges[e + 1] - edges[e + 4], dz = edges[e + 2] - edges[e + 5];
      edgeLength += Math.sqrt(dx * dx + dy * dy + dz * dz);
    }
    first += n;
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3, true));
  const outline = new THREE.BufferGeometry();
  outline.setAttribute('position', new THREE.BufferAttribute(edges, 3));
  return { geometry, outline, triangleFace, meanEdge: edgeLength / Math.max(1, e / 6) };
}

// The picture's colours as they are: no conversion between colour spaces.
THREE.ColorManagement.enabled = false;
const cut = new THREE.Plane(new THREE.Vector3(0, -1, 0), Infinity);

const organColours = array('organColours');
const faceOrgans = counts('faceOrgans');
const unansweredColour = [128, 128, 128];
const faceColour = [0, 0, 0];
const leaves = buildFaces(floats('corners'), counts('cornerCounts'), (f) => {
  const o = faceOrgans[f];
  if (o * 3 >= organColours.length) return unansweredColour;
  faceColour[0] = organColours[o * 3]; faceColour[1] = organColours[o * 3 + 1]; faceColour[2] = organColours[o * 3 + 2];
  return faceColour;
});
// Obstacles in greys by how level they lie, the ground lighter than walls, as in the SVG.
const obstacleCorners = floats('obstacleCorners');
const obstacles = buildFaces(obstacleCorners, counts('obstacleCornerCounts'), (f, first) => {
  const c = (k) => new THREE.Vector3().fromArray(obstacleCorners, (first + k) * 3);
  const normal = new THREE.Vector3().crossVectors(c(1).sub(c(0)), c(2).sub(c(0))).normalize();
  const grey = Math.round(196 + 40 * (Number.isFinite(normal.y) ? Math.abs(normal.y) : 1));
  return [grey, grey, grey];
});

performance.mark('lumvera-faces-built');

function faceMaterial() {
  return new THREE.MeshBasicMaterial({
    vertexColors: true, side: THREE.DoubleSide, clippingPlanes: [cut],
    polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
  });
}
const scene = new THREE.Scene();
scene.background = new THREE.Color(0xffffff);
const leafMesh = new THREE.Mesh(leaves.geometry, faceMaterial());
scene.add(leafMesh);
const leafEdges = new THREE.LineBasicMaterial({
  color: 0x000000, transparent: true, opacity: 0.45, clippingPlanes: [cut] });
scene.add(new THREE.LineSegments(leaves.outline, leafEdges));
if (obstacles.triangleFace.length > 0) {
  scene.add(new THREE.Mesh(obstacles.geometry, faceMaterial()));
  scene.add(new THREE.LineSegments(obstacles.outline, new THREE.LineBasicMaterial({
    color: 0xa0a0a0, clippingPlanes: [cut] })));
}

let renderer;
try {
  // Smoothed edges cost much where the browser draws in software, and are worth little
  // when faces are a few pixels across.
  renderer = new THREE.WebGLRenderer({ antialias: leaves.triangleFace.length < 40000 });
} catch (error) {
  problem('This browser cannot draw the canopy: WebGL is not available (' + error.message + ').');
  throw error;
}
renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
renderer.localClippingEnabled = true;
renderer.setPixelRatio(window.devicePixelRatio);
$('view').appendChild(renderer.domElement);

// The canopy's box frames the view; obstacles may reach far beyond it.
leaves.geometry.computeBoundingBox();
const box = leaves.geometry.boundingBox;
const centre = box.getCenter(new THREE.Vector3());
const radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-6);
const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, -1000 * radius, 1000 * radius);
const controls = new OrbitControls(camera, renderer.domElement);
controls.zoomToCursor = true;

function fitCamera() {
  const width = window.innerWidth, height = window.innerHeight;
  const half = radius * 1.15;
  const aspect = width / height;
  camera.left = -half * Math.max(aspect, 1); camera.right = half * Math.max(aspect, 1);
  camera.top = half / Math.min(aspect, 1); camera.bottom = -half / Math.min(aspect, 1);
  camera.updateProjectionMatrix();
  renderer.setSize(width, height);
}

// From straight above, north up as in the SVG's top view: the camera a hair to the south.
function viewFromTop() {
  camera.up.set(0, 1, 0);
  camera.zoom = 1;
  camera.position.set(centre.x - 1e-6 * radius * north.x, centre.y + 4 * radius,
    centre.z - 1e-6 * radius * north.z);
  controls.target.copy(centre);
  camera.updateProjectionMatrix();
  controls.update();
  requestDraw();
}

// The view looking towards the compass azimuth az and down from elevation el, in degrees,
// as --view.
function viewFrom(az, el) {
  const a = THREE.MathUtils.degToRad(az), e = THREE.MathUtils.degToRad(el);
  const east = new THREE.Vector3(-north.z, 0, north.x);
  const ahead = north.clone().multiplyScalar(Math.cos(a)).addScaledVector(east, Math.sin(a));
  const towardViewer = ahead.multiplyScalar(-Math.cos(e)).add(new THREE.Vector3(0, Math.sin(e), 0));
  camera.position.copy(centre).addScaledVector(towardViewer, 4 * radius);
  controls.target.copy(centre);
  controls.update();
  requestDraw();
}

// The legend: title, colour bar with its unit and ticks, caption.
$('title').textContent = data.title;
$('caption').textContent = data.caption;
$('unit').textContent = data.unit;
$('gradient').style.background = 'linear-gradient(to top, ' + data.barColours.join(', ') + ')';
for (const tick of data.ticks) {
  const mark = document.createElement('div');
  mark.className = 'tick';
  mark.style.bottom = (100 * tick.at) + '%';
  const label = document.createElement('span');
  label.textContent = tick.label;
  mark.appendChild(label);
  $('bar').appendChild(mark);
}

// A round length: 1, 2 or 5 times a power of ten, not above value.
function roundDown125(value) {
  const power = Math.pow(10, Math.floor(Math.log10(value)));
  for (const m of [5, 2, 1]) if (m * power <= value * (1 + 1e-9)) return m * power;
  return power;
}

// The scale bar and the north arrow follow the camera.
const north = new THREE.Vector3().fromArray(data.north).normalize();
function drawLegend() {
  const metresPerPixel =
    (camera.top - camera.bottom) / camera.zoom / window.innerHeight * data.metresPerUnit;
  const length = roundDown125(150 * metresPerPixel);
  const decimals = Math.max(0, -Math.floor(Math.log10(length) + 1e-9));
  $('scale-line').style.width = (length / metresPerPixel) + 'px';
  $('scale-label').textContent = length.toFixed(decimals) + ' m';

  const right = new THREE.Vector3(1, 0, 0).applyQuaternion(camera.quaternion);
  const up = new THREE.Vector3(0, 1, 0).applyQuaternion(camera.quaternion);
  const toward = new THREE.Vector3(0, 0, 1).applyQuaternion(camera.quaternion);
  const dx = north.dot(right), dy = -north.dot(up), length2d = Math.hypot(dx, dy);
  let svg;
  if (length2d < 0.25) {
    // North runs along the line of sight: a dot when it points at the viewer, else a cross.
    svg = '<circle r="8" fill="none" stroke="#000"/>' + (north.dot(toward) > 0
      ? '<circle r="2"/>' : '<path d="M-5.6 -5.6L5.6 5.6M-5.6 5.6L5.6 -5.6" stroke="#000"/>') +
      '<text x="12" y="4" font-size="12">N</text>';
  } else {
    const ux = dx / length2d, uy = dy / length2d, tx = ux * 15, ty = uy * 15;
    svg = `<line x1="${-tx}" y1="${-ty}" x2="${tx}" y2="${ty}" stroke="#000" stroke-width="1.5"/>` +
      `<path d="M${tx} ${ty}L${tx - 8 * ux - 4 * uy} ${ty - 8 * uy + 4 * ux}L${tx - 8 * ux + 4 * uy} ${ty - 8 * uy - 4 * ux}Z"/>` +
      `<text x="${tx + ux * 10}" y="${ty + uy * 10 + 4}" font-size="12" text-anchor="middle">N</text>`;
  }
  $('north').innerHTML = svg;
}

let drawPending = false;
function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    // Outlines fade out when faces shrink to a few pixels, where they would hide the colours.
    const unitsPerPixel = (camera.top - camera.bottom) / camera.zoom / window.innerHeight;
    leafEdges.opacity = 0.45 * THREE.MathUtils.clamp((leaves.meanEdge / unitsPerPixel - 4) / 12, 0, 1);
    leafEdges.visible = leafEdges.opacity > 0.01;
    renderer.render(scene, camera);
    drawLegend();
  });
}
controls.addEventListener('change', requestDraw);
window.addEventListener('resize', () => { fitCamera(); requestDraw(); });
$('top-view').addEventListener('click', viewFromTop);

// The height cut: everything above the slider's height is hidden.
// The slider runs in whole steps, its top one hiding nothing.
const low = box.min.y, high = box.max.y, steps = 1000;
const slider = $('height');
slider.min = 0; slider.max = steps; slider.step = 1; slider.value = steps;
function applyCut() {
  const step = Number(slider.value);
  const h = low + (high - low) * step / steps;
  cut.constant = step >= steps ? Infinity : h;
  $('height-value').textContent =
    step >= steps ? '(nothing hidden)' : (h * data.metresPerUnit).toPrecision(3) + ' m';
  requestDraw();
}
slider.addEventListener('input', applyCut);

// Pointing at a face shows its organ's row of the table; a tap does the same.
const raycaster = new THREE.Raycaster();
function organAt(clientX, clientY) {
  const rect = renderer.domElement.getBoundingClientRect();
  const ndc = new THREE.Vector2((clientX - rect.left) / rect.width * 2 - 1, -(clientY - rect.top) / rect.height * 2 + 1);
  raycaster.setFromCamera(ndc, camera);
  for (const hit of raycaster.intersectObject(leafMesh, false)) {
    if (cut.distanceToPoint(hit.point) < 0) continue;  // hidden by the cut
    return faceOrgans[leaves.triangleFace[hit.faceIndex]];
  }
  return -1;
}
function showOrgan(organ) {
  const panel = $('organ');
  const row = organ >= 0 ? organRow(organ) : undefined;
  if (row === undefined) {
    panel.hidden = true;
    document.documentElement.dataset.lumveraOrgan = '';
    return;
  }
  const cells = row.split('\t');
  const body = $('organ-row');
  body.replaceChildren();
  data.header.forEach((name, i) => {
    const row = body.insertRow();
    const th = document.createElement('th');
    th.textContent = name;
    row.appendChild(th);
    row.insertCell().textContent = cells[i] ?? '';
  });
  panel.hidden = false;
  document.documentElement.dataset.lumveraOrgan = cells[0];
}
let pointer = null, pickPending = false;
renderer.domElement.addEventListener('pointermove', (event) => {
  if (event.pointerType !== 'mouse' || event.buttons !== 0) return;
  pointer = [event.clientX, event.clientY];
  if (pickPending) return;
  pickPending = true;
  requestAnimationFrame(() => { pickPending = false; showOrgan(organAt(pointer[0], pointer[1])); });
});
let pressedAt = null;
renderer.domElement.addEventListener('pointerdown', (event) => { pressedAt = [event.clientX, event.clientY]; });
renderer.domElement.addEventListener('pointerup', (event) => {
  if (pressedAt && Math.hypot(event.clientX - pressedAt[0], event.clientY - pressedAt[1]) < 5)
    showOrgan(organAt(event.clientX, event.clientY));
  pressedAt = null;
});

// For scripts that drive the page (the browser test): where a point of the scene shows.
window.lumveraView = {
  viewFromTop, viewFrom,
  // From the top onto the point xyz, zoomed in by the factor zoom.
  zoomTo(xyz, zoom) {
    viewFromTop();
    controls.target.fromArray(xyz);
    camera.position.set(xyz[0] - 1e-6 * radius * north.x, xyz[1] + 4 * radius,
      xyz[2] - 1e-6 * radius * north.z);
    camera.zoom = zoom;
    camera.updateProjectionMatrix();
    controls.update();
  },
  screenPoint(xyz) {
    const p = new THREE.Vector3().fromArray(xyz).project(camera);
    const rect = renderer.domElement.getBoundingClientRect();
    return [rect.left + (p.x + 1) / 2 * rect.width, rect.top + (1 - p.y) / 2 * rect.height];
  },
  canopyScreenBox() {
    const xs = [], ys = [];
    for (const x of [box.min.x, box.max.x]) for (const y of [box.min.y, box.max.y]) for (const z of [box.min.z, box.max.z]) {
      const p = new THREE.Vector3(x, y, z).project(camera);
      xs.push((p.x + 1) / 2 * window.innerWidth); ys.push((1 - p.y) / 2 * window.innerHeight);
    }
    return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
  },
};

fitCamera();
applyCut();
viewFromTop();
// Ready once the first frame is on the screen.
requestAnimationFrame(() => requestAnimationFrame(() => {
  performance.mark('lumvera-ready');
  document.documentElement.dataset.lumveraReady = 'yes';
  window.dispatchEvent(new Event('lumvera-ready'));
}));
