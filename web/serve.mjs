// Serves the built page (the build's site/ folder) over HTTP with the types browsers insist on
// (application/wasm for streaming compilation). Loopback only unless asked: the game is a
// development build, and a phone on the same network needs --host 0.0.0.0 (see the README).
//   node web/serve.mjs --root DIR [--host 127.0.0.1] [--port 0]
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// Starts the server; resolves to it once it listens (its address().port is the port taken).
export function serve(root, host = '127.0.0.1', port = 0) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    let stat = null;
    try { stat = file.startsWith(normalize(root) + sep) ? statSync(file) : null; } catch { stat = null; }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const root = option('--root', 'site');
  const host = option('--host', '127.0.0.1');
  const server = await serve(root, host, Number(option('--port', '0')));
  const { port } = server.address();
  console.log(`Serving ${root} on http://${host === '0.0.0.0' ? '<this machine\'s address>' : host}:${port}/ (Ctrl-C stops)`);
}
