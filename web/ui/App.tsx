export function App() {
  return (
    <div className="app-shell">
      <aside className="sidebar">
        <div className="brand">文献庫 Sorvane</div>
      </aside>
      <main className="main" />
    </div>
  );
}
